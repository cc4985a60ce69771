# Sources compiled alone even in a unity build (see QmTargets.cmake): their
# file-local names (constants, helpers, test fixtures in an anonymous
# namespace) repeat names of another source of the same target. A source
# added to a target can shift the batches; when a build then reports a
# redefinition inside a unity file, rename the file-local name or list the
# source here.

qm_compile_alone(console_tests
  tests/afconsole/pages/ConsoleEndToEndTest.cpp)
qm_compile_alone(display_tests
  tests/platform/display/ListScrollScreenTest.cpp)
qm_compile_alone(platform_tests
  tests/platform/com/DispatchTest.cpp
  tests/platform/mfc/MfcControlTest.cpp
  tests/platform/mfc/MfcGdiTest.cpp
  tests/platform/mfc/MfcOwnerDrawTest.cpp
  tests/platform/mfc/MfcSampleAppTest.cpp
  tests/platform/mfc/MfcThreadTest.cpp
  tests/platform/ui/CommonControlTest.cpp
  tests/platform/ui/DialogTest.cpp
  tests/platform/ui/EditListTest.cpp
  tests/platform/ui/ScrollTest.cpp
  tests/platform/ui/gdi/SurfaceTest.cpp)
qm_compile_alone(qmconsolecore
  afconsole/core/QMRMXDlgNavigation.cpp
  afconsole/core/QMRMXDlgRecipes.cpp)
qm_compile_alone(qmconsolepages
  afconsole/pages/CSetup.cpp
  afconsole/pages/CellPageTemplates.cpp
  afconsole/pages/CustomiseTemplates.cpp
  afconsole/pages/Dlg01_Tab02.cpp
  afconsole/pages/FocusPageTemplates.cpp
  afconsole/pages/MicAddressPage.cpp
  afconsole/pages/ReservationTemplates.cpp
  afconsole/pages/Tab03.cpp
  afconsole/pages/TransferTemplates.cpp)
qm_compile_alone(qmemulator
  tests/emulator/AutofocusProcedures.cpp)
qm_compile_alone(qmplatform
  platform/ui/controls/ListView.cpp
  platform/ui/controls/TabControl.cpp
  platform/ui/dialogs/MessageBoxDialog.cpp)
qm_compile_alone(qmsdkaccessories
  SDK/accessories/DICPrism.cpp
  SDK/accessories/EpiApertureStop.cpp
  SDK/accessories/EpiShutter.cpp
  SDK/accessories/FilterBlockCassette.cpp
  SDK/accessories/TurretMembers.cpp)
qm_compile_alone(qmsetupcore
  setupcontrol/core/DataControlInterlock.cpp
  setupcontrol/core/DataControlSend.cpp)
qm_compile_alone(qmsetupwizard
  setupcontrol/wizard/DlgMainControlLoad.cpp
  setupcontrol/wizard/DlgPassword.cpp
  setupcontrol/wizard/DlgSetupFiltercubes.cpp
  setupcontrol/wizard/DlgSetupInterlockDic.cpp
  setupcontrol/wizard/DlgSetupOptionalcube.cpp
  setupcontrol/wizard/DlgSetupOptionalobj.cpp
  setupcontrol/wizard/ParamSlider.cpp)
qm_compile_alone(sdk_tests
  tests/SDK/accessories/DICPrismTest.cpp
  tests/SDK/accessories/DatabaseTest.cpp
  tests/SDK/accessories/EpiApertureStopTest.cpp
  tests/SDK/accessories/FibreAccessoriesTest.cpp
  tests/SDK/accessories/NosepieceTest.cpp
  tests/SDK/accessories/OrvekQmTest.cpp
  tests/SDK/accessories/PresetsTest.cpp
  tests/SDK/accessories/RootClientTest.cpp
  tests/SDK/accessories/ZDriveTest.cpp
  tests/SDK/core/ParamEnumTest.cpp)
qm_compile_alone(setup_tests
  tests/setupcontrol/module/QMSetupControlTest.cpp
  tests/setupcontrol/wizard/ControlPageTest.cpp
  tests/setupcontrol/wizard/ParamControlsTest.cpp)

