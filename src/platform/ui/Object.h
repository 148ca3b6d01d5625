#pragma once
// The root of the class library's objects: the sender type of every event.
#include <functional>

class TObject {
 public:
  TObject() = default;
  virtual ~TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;

  // Runs before the destructor chain starts, while the whole object is alive.
  virtual void BeforeDestruction() {}
  // BeforeDestruction, then delete.
  void Free();
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
