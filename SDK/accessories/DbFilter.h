/*
 * Builds the three filter entry classes from one template on top of the general database element.
 * The template replaces how the base finds a position, sets it and writes data, and takes the code
 * and the remaining members from it. A macro then turns the template into COM classes that differ
 * only in their names, their letter and the part of a block they look for.
 */
#pragma once
// The filter entries of the controller's database (code 1 to 249):
// excitation filters, barrier filters and dichroic mirrors. An entry's
// position is the first cassette position whose block holds it; it cannot be
// placed, and its data write renames a custom entry whatever position the
// record carries.
#include "SDK/accessories/DbElementImpl.h"
#include "SDK/accessories/FilterBlockReads.h"

// The part selects which value of a filter block is compared with the entry's code. The base
// receives kLargestCode as its number of positions, but that does not bound the search here,
// because both position methods are overridden.
template <class T, class I, const IID* piid, char letter, EnumFilterType part>
class IDbFilterImpl : public IDbElementImpl<T, I, piid, letter, qm::turret::kLargestCode> {
public:
    HRESULT STDMETHODCALLTYPE get_Position(LONG* pVal) override {
        if (pVal == nullptr) return E_POINTER;
        *pVal = -1;
        HRESULT hr = this->Self()->CheckDeviceLink();
        // A link check that did not give S_OK skips the loop, so its code is reported with *pVal
        // still -1. For entry 12, blocks reading 5, 12 and 12 give position 2, as the first match
        // ends the search. No match is a success with -1, where the base class answers 0.
        for (LONG position = 1; position <= qm::filters::kCassettePositions && hr == S_OK; ++position) {
            LONG code = -1;
            hr = qm::filters::ReadElementValue(this->Device(), part, -1, position, code);
            if (SUCCEEDED(hr) && code == this->CodeValue()) {
                *pVal = position;
                break;
            }
        }
        return this->ReportError(hr, "");
    }
    HRESULT STDMETHODCALLTYPE put_Position(LONG) override { return this->ReportError(ORVEKQM_ERROR_CONSTANT, ""); }
    HRESULT STDMETHODCALLTYPE put_Data(ElementData* newVal) override {
        if (newVal == nullptr) return E_POINTER;
        LONG canModify = 0;
        HRESULT hr = this->get_CanModify(&canModify);
        // An entry that cannot be modified is left alone and the call still succeeds. The filter
        // lists' Remove comes through here with a null name.
        if (SUCCEEDED(hr) && canModify == 1) hr = this->Self()->put_Name(newVal->ElementName);
        return this->ReportError(hr, "");
    }

protected:
    IDbFilterImpl() = default;
    ~IDbFilterImpl() = default;
};

#define QM_DB_FILTER_CLASS(Class, Name, letter, part)                                                       \
    class Class : public CComObjectRootEx<CComMultiThreadModel>,                                           \
                  public CComCoClass<Class, &CLSID_##Name>,                                                 \
                  public ISupportErrorInfoImpl<&IID_I##Name>,                                               \
                  public IDbFilterImpl<Class, I##Name, &IID_I##Name, letter, part> {                        \
    public:                                                                                                 \
        BEGIN_COM_MAP(Class)                                                                                \
            COM_INTERFACE_ENTRY(I##Name)                                                                    \
            COM_INTERFACE_ENTRY(IDispatch)                                                                  \
            COM_INTERFACE_ENTRY(ISupportErrorInfo)                                                          \
        END_COM_MAP()                                                                                       \
    };

QM_DB_FILTER_CLASS(CDbExcitationFilter, DbExcitationFilter, 'U', ExcitationFilter)
QM_DB_FILTER_CLASS(CDbBarrierFilter, DbBarrierFilter, 'V', BarrierFilter)
QM_DB_FILTER_CLASS(CDbDichroicMirror, DbDichroicMirror, 'M', DichroicMirror)
#undef QM_DB_FILTER_CLASS
