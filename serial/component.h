#pragma once
// The component base that the port component builds on: an owner tree and
// the loading state that suppresses exceptions while settings are restored.
#include <string>
#include <vector>

class TComponent {
public:
    explicit TComponent(TComponent* AOwner = nullptr);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return FOwner; }
    const std::vector<TComponent*>& Components() const { return FComponents; }

    // True while the component's stored settings are being applied.
    bool Loading() const { return FLoading; }
    void SetLoading(bool Value) { FLoading = Value; }
    // Called when the stored settings have all been applied.
    virtual void Loaded() { FLoading = false; }

private:
    TComponent* FOwner;
    std::vector<TComponent*> FComponents;
    bool FLoading = false;
};

class TBaseComponent : public TComponent {
public:
    using TComponent::TComponent;
    std::string Version() const { return "v4.06"; }
    void SetVersion(const std::string&) {}
};
