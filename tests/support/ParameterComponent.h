#pragma once
// The parameter component the SDK's accessories make their parameter
// objects from, installed beside the SDK as an installation does.
namespace qm::test {

// Registers the parameter component in this test process's system root.
void RegisterParameterComponent();

}  // namespace qm::test
