#pragma once
// The root of the SDK's own small class hierarchy (its synchronisation
// objects): a virtual destructor and nothing else.
class CObject {
public:
    CObject() = default;
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
    virtual ~CObject() = default;
};
