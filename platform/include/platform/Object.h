/// @file
/// The object bases: TObject (the Sender of events), TPersistent (assignable
/// settings) and TComponent (owned by another component, destroyed with it).
#pragma once

#include <vector>

#include <platform/Types.h>

namespace cps {

/// The base of every object of the libraries: the Sender of events.
class TObject {
public:
    /// Objects are destroyed through their base.
    virtual ~TObject() = default;
    /// The class's name for messages; the default is derived from the RTTI name.
    virtual String ClassName() const;
};

/// An object with settings that another of its kind can be assigned.
class TPersistent : public TObject {
public:
    /// Copies the settings of Source into this object: Source.AssignTo(*this).
    /// Raises EConvertError when neither side knows how to copy the other.
    virtual void Assign(const TPersistent& Source);

protected:
    /// The default raises EConvertError "Cannot assign a <Source> to a <Dest>".
    virtual void AssignTo(TPersistent& Dest) const;
};

/// An object owned by another component, which frees it, or by nobody
/// (owner nullptr: freed by whoever made it).
class TComponent : public TPersistent {
public:
    ///@{
    /// A component with an owner is freed by its owner's destructor.
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    ///@}

    /// The component that frees this one; nullptr for none.
    TComponent* Owner() const { return FOwner; }
    /// A name for messages and tests; the component does not use it.
    String Name;

private:
    void InsertComponent(TComponent* Component);
    void RemoveComponent(TComponent* Component);

    TComponent* FOwner;
    std::vector<TComponent*> FComponents;
};

}  // namespace cps
