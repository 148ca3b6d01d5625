/*
 * Keeps each component's list of owned components and its owner link in step: construction adds a
 * component to its owner's list, destruction frees its own components first and then leaves the
 * owner's list.
 */
#include "ui/Component.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner) {
  if (owner_) owner_->InsertComponent(this);
}

TComponent::~TComponent() {
  // Set before the owned components go, so they can tell their owner is being torn down.
  destroying_ = true;
  DestroyComponents();
  if (owner_) owner_->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const { return components_.at(static_cast<size_t>(index)); }

TComponent* TComponent::FindComponent(const String& name) const {
  for (TComponent* c : components_)
    if (SameText(c->Name(), name)) return c;
  return nullptr;
}

void TComponent::DestroyComponents() {
  // Newest first; each one leaves the list before it dies.
  while (!components_.empty()) {
    TComponent* c = components_.back();
    components_.pop_back();
    // Cleared before Free so the dying component does not look for itself in this list again.
    c->owner_ = nullptr;
    c->destroying_ = true;
    c->Free();
  }
}

void TComponent::InsertComponent(TComponent* c) {
  if (!c) return;
  // A duplicate insert is ignored, but the owner link is always set to this component.
  if (std::find(components_.begin(), components_.end(), c) == components_.end()) components_.push_back(c);
  c->owner_ = this;
}

void TComponent::RemoveComponent(TComponent* c) {
  auto it = std::find(components_.begin(), components_.end(), c);
  if (it != components_.end()) components_.erase(it);
  // The owner link is cleared only when it points here, so a component already moved to another
  // owner keeps that owner.
  if (c && c->owner_ == this) c->owner_ = nullptr;
}
