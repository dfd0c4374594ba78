/*
 * Keeps owner and child links in step: a new component joins its owner's list, and a destroyed one
 * leaves it and orphans its own children.
 */
#include "serial/component.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {
    if (FOwner) FOwner->FComponents.push_back(this);
}

TComponent::~TComponent() {
    for (TComponent* child : FComponents) child->FOwner = nullptr;
    if (FOwner) std::erase(FOwner->FComponents, this);
}
