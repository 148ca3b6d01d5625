#pragma once
// A window icon, loaded from the program's own resources; its owner (a form,
// the application) applies it on every change.
#include <functional>
#include <memory>

#include "base/String.h"

class QIcon;

class TIcon {
 public:
  TIcon();
  ~TIcon();
  TIcon(const TIcon&) = delete;
  TIcon& operator=(const TIcon&) = delete;

  // The resource of that name built into the program; false, and the icon
  // unchanged, when the program has none.
  bool LoadFromResourceName(const String& name);
  void Assign(const TIcon& other);
  bool Empty() const;
  int Width() const;
  int Height() const;

  // So that both Icon().X and Icon()->X read like the library.
  TIcon* operator->() { return this; }

  std::function<void()> OnChange;

  // The Qt side.
  const QIcon& Handle() const;

 private:
  std::unique_ptr<QIcon> icon_;
  int width_ = 0, height_ = 0;
};
