// One image address: its file name and format, the fetch into memory, the
// save into the output folder, and the log lines of each step.
#include <memory>

#include "app/MainFormU.h"
#include "base/Exception.h"
#include "base/Path.h"
#include "base/Resources.h"
#include "base/StringList.h"
#include "net/NetHTTPRequest.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/Edit.h"
#include "ui/Memo.h"

namespace {
const String kSavedLine = u"画像をダウンロードして保存しました: ";
const String kErrorPrefix = u"エラー: ";
const String kParseErrorPrefix = u"URL解析中にエラーが発生しました: ";
const String kFormatItem = u"format=";

// Beside the executable a page must not pick one of the program's own files.
bool IsOwnFileName(const String& FilePart) {
  return FilePart == TPath::GetFileName(Application->ExeName()) || FilePart == TPath::GetFileName(GetIniFileName()) ||
         FilePart == AppConfig::kUserDataFolderName;
}
}  // namespace

void TEdgeBrowserMainForm::ParseImageUrl(const String& Url, String& FileName, String& Format) {
  FileName.clear();
  Format.clear();
  try {
    const size_t question = Url.find(u'?');
    const String pathPart = question == String::npos ? Url : Url.substr(0, question);
    const String query = question == String::npos ? String() : Url.substr(question + 1);
    const size_t slash = pathPart.rfind(u'/');
    FileName = slash == String::npos ? pathPart : pathPart.substr(slash + 1);

    auto items = std::make_unique<TStringList>();
    items->SetDelimiter(u'&');
    items->SetStrictDelimiter(true);
    items->SetDelimitedText(query);
    for (int i = 0; i < items->Count(); ++i) {
      const String& item = items->Strings(i);
      if (StartsStr(kFormatItem, item)) {
        Format = item.substr(kFormatItem.size());
        break;
      }
    }
  } catch (const Exception& E) {
    throw Exception(kParseErrorPrefix + E.Message());
  }
}

// An error page is no image: saving it would replace a good file of the
// same name with it.
void TEdgeBrowserMainForm::CheckFetched(const IHTTPResponse& Response) {
  const int32_t status = Response.StatusCode();
  if (status >= 200 && status <= 299) return;
  const String reason = Response.StatusText();
  throw ENetHTTPClientException(reason.empty() ? IntToStr(status) : IntToStr(status) + u" " + reason);
}

String TEdgeBrowserMainForm::ImageSavePath(const String& FileName, const String& Format) {
  String folder = EdOutpFolder->Text();
  const bool besideExe = folder.empty() || !TDirectory::Exists(folder);
  if (besideExe) folder = TPath::GetDirectoryName(Application->ExeName());
  if (folder.empty() || folder.back() != u'/') folder += u'/';

  String path = folder + FileName;
  if (!Format.empty()) path = TPath::ChangeExtension(path, Format);
  // The extension change only touches what follows the folder's last "/",
  // so the file part is everything after the folder as built.
  const String filePart = path.substr(folder.size());
  if (filePart.find_first_of(u"\\/") != String::npos) throw EArgumentException(SInvalidCharsInPath);
  if (besideExe && IsOwnFileName(filePart)) throw EArgumentException(SInvalidCharsInPath);
  return path;
}

void TEdgeBrowserMainForm::DownloadImage(const String& Url) {
  String fileName;
  String format;
  Memo1->Lines()->Add(Url);
  ParseImageUrl(Url, fileName, format);
  Memo1->Lines()->Add(fileName);
  Memo1->Lines()->Add(format);
  auto buffer = std::make_unique<TMemoryStream>();
  try {
    CheckFetched(*NetHTTPRequest1->Get(Url, buffer.get()));
    const String path = ImageSavePath(fileName, format);
    buffer->SaveToFile(path);
    Memo1->Lines()->Add(kSavedLine);
    Memo1->Lines()->Add(path);
  } catch (const Exception& E) {
    buffer.reset();
    ShowMessage(kErrorPrefix + E.Message());
  }
}
