// The module's class table: 34 rows, each bound to its registry resource
// and its class, for example
//     QM_CLASS(CLSID_ZDrive, 103, CZDrive)
// (the root object and the device list declare DECLARE_QEL_SINGLETON, so
// their rows get the one-per-process factory). A class the table does not
// hold cannot be made (CLASS_E_CLASSNOTAVAILABLE).
#include "SDK/module/OrvekQmClassTable.h"

#include "SDK/accessories/DICPrism.h"
#include "SDK/accessories/Database.h"
#include "SDK/accessories/DiaLamp.h"
#include "SDK/accessories/EpiApertureStop.h"
#include "SDK/accessories/EpiLamp.h"
#include "SDK/accessories/EpiShutter.h"
#include "SDK/accessories/NDFilter.h"
#include "SDK/accessories/FilterBlockCassette.h"
#include "SDK/accessories/Nosepiece.h"
#include "SDK/accessories/Presets.h"
#include "SDK/accessories/ZDrive.h"
#include "SDK/accessories/OrvekQm.h"
#include "SDK/core/OrvekQmDevices.h"
#include "SDK/core/OrvekQmGuids.h"
#include "SDK/module/OrvekQmRegistration.h"

// Fills one row in the field order of ATL's _ATL_OBJMAP_ENTRY, so the values cannot be reordered.
// The resource number is a template argument and must be a compile-time constant; it gives each
// row its own registration function. The factory type is taken from the class itself, which is how
// a singleton gets a different factory without a different macro. The null and the 0 are the
// cached class factory and its registration cookie, which ATL fills in at run time. The trailing
// comma lets rows follow each other without separators.
#define QM_CLASS(clsid, resource, T)                                                                 \
    {&(clsid), &UpdateOrvekQmResource<resource>, T::_ClassFactoryCreatorClass::CreateInstance,       \
     T::_CreatorClass::CreateInstance, nullptr, 0, T::GetObjectDescription, T::GetCategoryMap, T::ObjectMain},

// Each resource number has to agree with the id tables in OrvekQmRegistration.cpp: row 103 names
// CLSID_ZDrive, and id 103 there carries the same class. UpdateOrvekQmRegistration answers
// E_INVALIDARG for a number in neither table, so a new class needs a row here and an entry there.
// The numbers need not ascend, since that lookup searches by id. The closing macro adds the empty
// row that ends the table for code walking it.
BEGIN_OBJECT_MAP(ObjectMap)
    QM_CLASS(CLSID_OrvekQm, 128, COrvekQm)
    QM_CLASS(CLSID_OrvekQmDevice, 101, COrvekQmDevice)
    QM_CLASS(CLSID_OrvekQmDevices, 102, COrvekQmDevices)
    QM_CLASS(CLSID_Database, 127, CDatabase)
    QM_CLASS(CLSID_DICPrism, 106, CDICPrism)
    QM_CLASS(CLSID_Nosepiece, 108, CNosepiece)
    QM_CLASS(CLSID_Objective, 109, CObjective)
    QM_CLASS(CLSID_Objectives, 110, CObjectives)
    QM_CLASS(CLSID_DbObjective, 117, CDbObjective)
    QM_CLASS(CLSID_DbObjectives, 118, CDbObjectives)
    QM_CLASS(CLSID_FilterBlock, 111, CFilterBlock)
    QM_CLASS(CLSID_FilterBlocks, 112, CFilterBlocks)
    QM_CLASS(CLSID_FilterBlockCassette, 113, CFilterBlockCassette)
    QM_CLASS(CLSID_DbFilterBlock, 119, CDbFilterBlock)
    QM_CLASS(CLSID_DbFilterBlocks, 120, CDbFilterBlocks)
    QM_CLASS(CLSID_DbExcitationFilter, 121, CDbExcitationFilter)
    QM_CLASS(CLSID_DbExcitationFilters, 122, CDbExcitationFilters)
    QM_CLASS(CLSID_DbBarrierFilter, 123, CDbBarrierFilter)
    QM_CLASS(CLSID_DbBarrierFilters, 124, CDbBarrierFilters)
    QM_CLASS(CLSID_DbDichroicMirror, 125, CDbDichroicMirror)
    QM_CLASS(CLSID_DbDichroicMirrors, 126, CDbDichroicMirrors)
    QM_CLASS(CLSID_ZDrive, 103, CZDrive)
    QM_CLASS(CLSID_DiaLamp, 104, CDiaLamp)
    QM_CLASS(CLSID_EpiLamp, 105, CEpiLamp)
    QM_CLASS(CLSID_NDFilter, 107, CNDFilter)
    QM_CLASS(CLSID_EpiShutter, 115, CEpiShutter)
    QM_CLASS(CLSID_Presets, 116, CPresets)
    QM_CLASS(CLSID_EpiApertureStop, 114, CEpiApertureStop)
    QM_CLASS(CLSID_DbObjectiveModel, 129, CDbObjectiveModel)
    QM_CLASS(CLSID_DbObjectiveModels, 130, CDbObjectiveModels)
    QM_CLASS(CLSID_DbObjectiveType, 131, CDbObjectiveType)
    QM_CLASS(CLSID_DbObjectiveTypes, 132, CDbObjectiveTypes)
    QM_CLASS(CLSID_DbObjectiveDic, 133, CDbObjectiveDic)
    QM_CLASS(CLSID_DbObjectiveDics, 134, CDbObjectiveDics)
END_OBJECT_MAP()

_ATL_OBJMAP_ENTRY* OrvekQmClassTable() { return ObjectMap; }
