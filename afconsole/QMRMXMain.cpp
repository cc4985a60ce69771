// QM-RMX: the autofocus console. Takes no command line.
#include "afconsole/core/QMRMXApp.h"
#include "afconsole/core/QMRMXResources.h"

QM_RESOURCES(kQMRMXResources)

CQMRMXApp theApp;

int main() { return AfxWinMain(); }
