// QMSet-up: the set-up control in a dialog of its own, on the SDK's root
// object. Takes no command line.
#include "setuphost/QmSetupTestApp.h"
#include "setuphost/SetupHostResources.h"

QM_RESOURCES(kSetupHostResources)

CQmSetupTestApp theApp;

int main() { return AfxWinMain(); }
