#pragma once
// Ownership: a component owns the components created with it as owner and
// destroys them with itself, the newest first.
#include <vector>

#include "base/String.h"
#include "ui/Object.h"

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  TComponent* Owner() const { return owner_; }
  const String& Name() const { return name_; }
  void SetName(const String& name) { name_ = name; }

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const;
  TComponent* FindComponent(const String& name) const;

  // Frees every owned component, newest first (each gets BeforeDestruction).
  void DestroyComponents();
  bool Destroying() const { return destroying_; }

  void InsertComponent(TComponent* c);
  void RemoveComponent(TComponent* c);

 protected:
  void SetDestroying() { destroying_ = true; }

 private:
  TComponent* owner_ = nullptr;
  String name_;
  std::vector<TComponent*> components_;
  bool destroying_ = false;
};
