// Every script result that reaches the window: the page source into the log
// pane, or the walk over the page's image addresses.
#include <memory>

#include "app/MainFormU.h"
#include "base/Exception.h"
#include "base/Json.h"
#include "ui/Memo.h"

namespace {
const String kBatchStart = u"------------------";
const String kBlockEnd = u"=======";
const String kErrorPrefix = u"エラー: ";
}  // namespace

String DecodeEncodedURI(const String& Text) {
  std::string bytes;
  bytes.reserve(Text.size());
  // Plain characters go over in runs, so that surrogate pairs stay whole.
  size_t runStart = 0;
  auto flush = [&](size_t end) {
    if (end > runStart) bytes += ToUtf8(StringView(Text).substr(runStart, end - runStart));
  };
  for (size_t i = 0; i + 2 < Text.size(); ++i) {
    if (Text[i] != u'%') continue;
    const int hi = HexDigitValue(Text[i + 1]);
    const int lo = HexDigitValue(Text[i + 2]);
    if (hi < 0 || lo < 0) continue;  // a lone "%" stands for itself
    flush(i);
    bytes.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
    runStart = i + 1;
  }
  flush(Text.size());
  return FromUtf8(bytes);
}

String TEdgeBrowserMainForm::StripQuotes(const String& S) {
  if (S.empty()) throw ERangeError(u"Range check error");
  String result = S;
  if (result.front() == u'"') result.erase(0, 1);
  if (!result.empty() && result.back() == u'"') result.pop_back();
  return result;
}

void TEdgeBrowserMainForm::EdgeBrowserExecuteScript(TCustomEdgeBrowser*, HRESULT, const String& AResultObjectAsJson) {
  if (FHandlingScriptResult) {
    FPendingScriptResults.push_back(AResultObjectAsJson);
    return;
  }
  FHandlingScriptResult = true;
  struct Done {
    TEdgeBrowserMainForm* form;
    ~Done() {
      form->FHandlingScriptResult = false;
      form->FPendingScriptResults.clear();
    }
  } done{this};
  HandleScriptResult(AResultObjectAsJson);
  while (!FPendingScriptResults.empty()) {
    String next = std::move(FPendingScriptResults.front());
    FPendingScriptResults.pop_front();
    HandleScriptResult(next);
  }
}

void TEdgeBrowserMainForm::HandleScriptResult(const String& Json) {
  // The purpose covers this one result, also when it fails midway; the
  // failure itself goes on to the control, which shows it in the error box.
  struct ResetPurpose {
    int32_t& purpose;
    ~ResetPurpose() { purpose = kPurposeNone; }
  } reset{FScriptPurpose};
  Memo1->Clear();
  switch (FScriptPurpose) {
    case kPurposeShowSource: ShowPageSource(Json); break;
    case kPurposeSaveShownImages:
    case kPurposeFetchAllImages: WalkImageList(FScriptPurpose, Json); break;
    default: break;
  }
}

void TEdgeBrowserMainForm::ShowPageSource(const String& Json) {
  if (Json.empty()) return;
  Memo1->SetText(StripQuotes(DecodeEncodedURI(Json)));
}

void TEdgeBrowserMainForm::WalkImageList(int32_t Purpose, const String& Json) {
  Memo1->Lines()->Add(kBatchStart);
  std::unique_ptr<TJSONValue> parsed;
  try {
    parsed.reset(TJSONValue::ParseJSONValue(Json));
    auto* list = dynamic_cast<TJSONArray*>(parsed.get());
    for (int i = 0; list && i < list->Count(); ++i) {
      auto* item = dynamic_cast<TJSONString*>(list->Items(i));
      const String url = item ? item->Value() : String();
      const bool isHttp = item && StartsStr(u"http", url);
      if (Purpose == kPurposeFetchAllImages) {
        if (isHttp) {
          Memo1->Lines()->Add(url);
          DownloadImage(url);
        }
        Memo1->Lines()->Add(kBlockEnd);
      } else if (isHttp && KeepImageUrl(url)) {
        Memo1->Lines()->Add(url);
        DownloadImage(url);
        Memo1->Lines()->Add(kBlockEnd);
      }
    }
  } catch (const Exception& E) {
    Memo1->Lines()->Add(kErrorPrefix + E.Message());
  }
}
