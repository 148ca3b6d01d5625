// A folder (or a file, for its folder) dropped on the output-folder field.
#include <algorithm>

#include "app/MainFormU.h"
#include "base/Path.h"
#include "ui/Edit.h"
#include "ui/Panel.h"

namespace {
// Room for the dropped path with its terminator; a longer path arrives cut.
constexpr UINT kDropPathLength = 261;
// Asks for the number of dropped files instead of one of them.
constexpr UINT kDropFileCount = 0xFFFFFFFFu;

// Releases the drop handle however the message's handling ends.
class DropRelease {
 public:
  explicit DropRelease(HDROP drop) : drop_(drop) {}
  ~DropRelease() { DragFinish(drop_); }
  DropRelease(const DropRelease&) = delete;
  DropRelease& operator=(const DropRelease&) = delete;

 private:
  HDROP drop_;
};
}  // namespace

void TEdgeBrowserMainForm::WMDropFiles(TWMDropFiles& Message) {
  const HDROP drop = Message.Drop;
  DropRelease release(drop);
  if (DragQueryFileW(drop, kDropFileCount, nullptr, 0) > 0) {
    POINT point{0, 0};
    DragQueryPoint(drop, &point);
    if (PointInOutputFolderEdit(EdOutpFolder, point)) {
      char16_t name[kDropPathLength] = {};
      DragQueryFileW(drop, 0, name, kDropPathLength);
      const String path(name);
      if (TDirectory::Exists(path))
        EdOutpFolder->SetText(path);
      else if (TFile::Exists(path))
        EdOutpFolder->SetText(TPath::GetDirectoryName(path));
    }
  }
}

bool TEdgeBrowserMainForm::PointInOutputFolderEdit(TControl* Control, POINT Point) {
  const int left = Panel2->Left() + Control->Left();
  const int top = Panel2->Top() + Control->Top();
  const int right = left + Control->Width();
  const int bottom = top + Control->Height();
  // Both edges count as inside: the accepted area is one pixel wider and taller than the field.
  return Point.x >= std::min(left, right) && Point.x <= std::max(left, right) && Point.y >= std::min(top, bottom) &&
         Point.y <= std::max(top, bottom);
}
