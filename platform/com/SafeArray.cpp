/*
 * Implements SAFEARRAYs as two allocations: a descriptor with a small header in front of it, and a
 * zeroed block of elements. SafeArrayCreate turns the element type into a size and feature flags,
 * and the later clearing, copying and replacing of elements go by those flags. Descriptors must
 * come from SafeArrayCreate, because the type lookup, the copy and the destruction step back to
 * the hidden header. Locks are a plain counter that only SafeArrayDestroy checks, so each lock or
 * access needs its matching release before the array can be destroyed.
 */
#include "platform/com/SafeArray.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/com/Dispatch.h"

namespace {

// The element type is stored just before the descriptor, as FADF_HAVEVARTYPE says.
struct Block {
    VARTYPE vt;
    // Pads the header to 8 bytes, so the SAFEARRAY after it, which contains a pointer, stays
    // aligned.
    USHORT pad[3];
    // followed by the SAFEARRAY and its further bounds
};

SAFEARRAY* Descriptor(Block* block) {
    return reinterpret_cast<SAFEARRAY*>(reinterpret_cast<char*>(block) + sizeof(Block));
}
Block* BlockOf(SAFEARRAY* array) {
    return reinterpret_cast<Block*>(reinterpret_cast<char*>(array) - sizeof(Block));
}

// Besides returning the size, adds the flag that marks elements owning something. Plain values add
// none and are copied as bytes. 0 means that the type is not supported.
ULONG ElementSize(VARTYPE vt, USHORT& features) {
    switch (vt) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_UI2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: case VT_ERROR: return 4;
    case VT_I8: case VT_UI8: case VT_R8: case VT_CY: case VT_DATE: return 8;
    case VT_DECIMAL: return sizeof(DECIMAL);
    case VT_BSTR: features |= FADF_BSTR; return sizeof(BSTR);
    case VT_UNKNOWN: features |= FADF_UNKNOWN; return sizeof(IUnknown*);
    case VT_DISPATCH: features |= FADF_DISPATCH; return sizeof(IDispatch*);
    case VT_VARIANT: features |= FADF_VARIANT; return sizeof(VARIANT);
    default: return 0;
    }
}

// The product of all dimensions, so a single empty dimension makes the whole array empty.
size_t ElementCount(const SAFEARRAY* array) {
    size_t n = 1;
    for (USHORT d = 0; d < array->cDims; ++d) n *= array->rgsabound[d].cElements;
    return n;
}

// Releases what the elements own and zeroes them.
void ClearElements(SAFEARRAY* array) {
    size_t n = ElementCount(array);
    if (array->fFeatures & FADF_BSTR) {
        auto* p = static_cast<BSTR*>(array->pvData);
        for (size_t i = 0; i < n; ++i) SysFreeString(p[i]);
    } else if (array->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        auto* p = static_cast<IUnknown**>(array->pvData);
        for (size_t i = 0; i < n; ++i)
            if (p[i] != nullptr) p[i]->Release();
    } else if (array->fFeatures & FADF_VARIANT) {
        auto* p = static_cast<VARIANT*>(array->pvData);
        for (size_t i = 0; i < n; ++i) VariantClear(&p[i]);
    }
    // Leaves null pointers and empty VARIANTs behind, so the array can be cleared again without
    // releasing anything twice.
    std::memset(array->pvData, 0, n * array->cbElements);
}

// Copies one element the way its type asks; `dest` holds nothing owned.
HRESULT CopyElement(const SAFEARRAY* array, void* dest, const void* src) {
    if (array->fFeatures & FADF_BSTR) {
        BSTR s = *static_cast<const BSTR*>(src);
        BSTR copy = s == nullptr ? nullptr : SysAllocStringLen(s, SysStringLen(s));
        if (s != nullptr && copy == nullptr) return E_OUTOFMEMORY;
        *static_cast<BSTR*>(dest) = copy;
    } else if (array->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        IUnknown* p = *static_cast<IUnknown* const*>(src);
        if (p != nullptr) p->AddRef();
        *static_cast<IUnknown**>(dest) = p;
    } else if (array->fFeatures & FADF_VARIANT) {
        // The target may be raw stack or caller memory, and VariantCopy first clears its
        // destination, so it must be made a valid empty VARIANT.
        VariantInit(static_cast<VARIANT*>(dest));
        return VariantCopy(static_cast<VARIANT*>(dest), static_cast<const VARIANT*>(src));
    } else {
        std::memcpy(dest, src, array->cbElements);
    }
    return S_OK;
}

void ReleaseElement(const SAFEARRAY* array, void* element) {
    if (array->fFeatures & FADF_BSTR)
        SysFreeString(*static_cast<BSTR*>(element));
    else if (array->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        if (auto* p = *static_cast<IUnknown**>(element)) p->Release();
    } else if (array->fFeatures & FADF_VARIANT)
        VariantClear(static_cast<VARIANT*>(element));
}

}  // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, SAFEARRAYBOUND* bounds) {
    if (dims == 0 || dims > 0xFFFF || bounds == nullptr) return nullptr;
    USHORT features = FADF_HAVEVARTYPE;
    ULONG size = ElementSize(vt, features);
    if (size == 0) return nullptr;
    size_t count = 1;
    for (UINT d = 0; d < dims; ++d) {
        // Tests by division before multiplying, so the byte count cannot wrap around to a small
        // allocation. With 8-byte elements and bounds 10 and 20, the second round compares 10 with
        // SIZE_MAX / 2 / 8 / 20. A zero bound is skipped to avoid dividing by it.
        if (bounds[d].cElements != 0 && count > (SIZE_MAX / 2) / size / bounds[d].cElements) return nullptr;
        count *= bounds[d].cElements;
    }
    // SAFEARRAY already contains one bound, so 3 dimensions add room for 2 more.
    size_t descriptor = sizeof(Block) + sizeof(SAFEARRAY) + (dims - 1) * sizeof(SAFEARRAYBOUND);
    auto* block = static_cast<Block*>(std::calloc(1, descriptor));
    if (block == nullptr) return nullptr;
    block->vt = vt;
    SAFEARRAY* array = Descriptor(block);
    array->cDims = USHORT(dims);
    array->fFeatures = features;
    array->cbElements = size;
    for (UINT d = 0; d < dims; ++d) array->rgsabound[d] = bounds[d];
    // An empty array still gets room for one element, so a null pointer here means lack of memory.
    array->pvData = std::calloc(count == 0 ? 1 : count, size);
    if (array->pvData == nullptr) {
        std::free(block);
        return nullptr;
    }
    return array;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements) {
    SAFEARRAYBOUND bound{elements, lowerBound};
    return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
    if (array == nullptr) return S_OK;
    if (array->cLocks != 0) return DISP_E_ARRAYISLOCKED;
    ClearElements(array);
    std::free(array->pvData);
    // The allocation starts at the header, not at the descriptor the caller holds.
    std::free(BlockOf(array));
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* array) { return array == nullptr ? 0 : array->cDims; }
UINT SafeArrayGetElemsize(SAFEARRAY* array) { return array == nullptr ? 0 : array->cbElements; }

HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt) {
    if (array == nullptr || vt == nullptr) return E_INVALIDARG;
    *vt = BlockOf(array)->vt;
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound) {
    if (array == nullptr || bound == nullptr) return E_INVALIDARG;
    if (dim < 1 || dim > array->cDims) return DISP_E_BADINDEX;
    *bound = array->rgsabound[dim - 1].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound) {
    if (array == nullptr || bound == nullptr) return E_INVALIDARG;
    if (dim < 1 || dim > array->cDims) return DISP_E_BADINDEX;
    const SAFEARRAYBOUND& b = array->rgsabound[dim - 1];
    *bound = static_cast<LONG>(static_cast<LONGLONG>(b.lLbound) + b.cElements - 1);
    return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* array) {
    if (array == nullptr) return E_INVALIDARG;
    ++array->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* array) {
    if (array == nullptr) return E_INVALIDARG;
    if (array->cLocks == 0) return E_UNEXPECTED;
    --array->cLocks;
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data) {
    if (array == nullptr || data == nullptr) return E_INVALIDARG;
    // Counts as a lock, so SafeArrayDestroy refuses the array until SafeArrayUnaccessData is
    // called.
    ++array->cLocks;
    *data = array->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) { return SafeArrayUnlock(array); }

// Gives the address inside the array without copying or locking, so the element still belongs to
// the array.
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* array, LONG* indices, void** element) {
    if (array == nullptr || indices == nullptr || element == nullptr) return E_INVALIDARG;
    size_t offset = 0;
    for (USHORT d = 0; d < array->cDims; ++d) {
        const SAFEARRAYBOUND& b = array->rgsabound[d];
        LONGLONG i = static_cast<LONGLONG>(indices[d]) - b.lLbound;
        if (i < 0 || i >= static_cast<LONGLONG>(b.cElements)) return DISP_E_BADINDEX;
        // The last index varies fastest. With bounds of 3 elements from 0 and 4 from 1, indices
        // {2, 3} give 2 and then 2 * 4 + 2 = 10, which is byte 40 for 4-byte elements.
        offset = offset * b.cElements + static_cast<size_t>(i);
    }
    *element = static_cast<char*>(array->pvData) + offset * array->cbElements;
    return S_OK;
}

// Overwrites what value points to without releasing it, so it must not hold anything still owned.
// The caller must release the copy it receives.
HRESULT SafeArrayGetElement(SAFEARRAY* array, LONG* indices, void* value) {
    if (value == nullptr) return E_INVALIDARG;
    void* element = nullptr;
    HRESULT hr = SafeArrayPtrOfIndex(array, indices, &element);
    if (FAILED(hr)) return hr;
    return CopyElement(array, value, element);
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, LONG* indices, void* value) {
    void* element = nullptr;
    HRESULT hr = SafeArrayPtrOfIndex(array, indices, &element);
    if (FAILED(hr)) return hr;
    // A BSTR or interface element is given as the value itself, not a pointer to it.
    const void* source = value;
    // Taking the parameter's own address gives CopyElement the pointer to a pointer it expects. A
    // null value is therefore valid here and stores a null element.
    if (array->fFeatures & (FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH)) source = &value;
    else if (value == nullptr) return E_INVALIDARG;
    alignas(VARIANT) char fresh[sizeof(VARIANT)];
    // Copies before releasing the old element, so a failure leaves the array unchanged and an
    // element can be assigned its own current value.
    hr = CopyElement(array, fresh, source);
    if (FAILED(hr)) return hr;
    ReleaseElement(array, element);
    // Moves ownership from fresh into the array, so fresh must not be released afterwards.
    std::memcpy(element, fresh, array->cbElements);
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** copy) {
    if (copy == nullptr) return E_INVALIDARG;
    *copy = nullptr;
    if (array == nullptr) return S_OK;
    SAFEARRAY* fresh = SafeArrayCreate(BlockOf(array)->vt, array->cDims, array->rgsabound);
    if (fresh == nullptr) return E_OUTOFMEMORY;
    size_t n = ElementCount(array);
    for (size_t i = 0; i < n; ++i) {
        HRESULT hr = CopyElement(array, static_cast<char*>(fresh->pvData) + i * array->cbElements,
                                 static_cast<char*>(array->pvData) + i * array->cbElements);
        if (FAILED(hr)) {
            // Works on a half-filled copy, because the elements not reached are still zero and the
            // new array has no locks.
            SafeArrayDestroy(fresh);
            return hr;
        }
    }
    *copy = fresh;
    return S_OK;
}
