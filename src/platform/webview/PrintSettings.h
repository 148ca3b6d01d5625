/*
 * Holds print options as plain fields with defaults, validating each value before storing it.
 * Orientation must be portrait or landscape, page sizes must be above zero and margins at least
 * zero. A rejected value returns E_INVALIDARG and leaves the previous value in place.
 */
#pragma once
// The print settings object a runtime hands out: plain values, read back by
// the runtime that prints with them.
#include "webview/WebView2.h"

class PrintSettingsObject : public RuntimeClass<ICoreWebView2PrintSettings> {
 public:
  HRESULT get_Orientation(COREWEBVIEW2_PRINT_ORIENTATION* v) override { return Out(orientation_, v); }
  HRESULT put_Orientation(COREWEBVIEW2_PRINT_ORIENTATION v) override {
    // Only the two defined orientations are accepted.
    if (v != COREWEBVIEW2_PRINT_ORIENTATION_PORTRAIT && v != COREWEBVIEW2_PRINT_ORIENTATION_LANDSCAPE)
      return E_INVALIDARG;
    orientation_ = v;
    return S_OK;
  }
  HRESULT get_PageWidth(double* v) override { return Out(pageWidth_, v); }
  HRESULT put_PageWidth(double v) override { return PutPositive(pageWidth_, v); }
  HRESULT get_PageHeight(double* v) override { return Out(pageHeight_, v); }
  HRESULT put_PageHeight(double v) override { return PutPositive(pageHeight_, v); }
  HRESULT get_MarginTop(double* v) override { return Out(marginTop_, v); }
  HRESULT put_MarginTop(double v) override { return PutMargin(marginTop_, v); }
  HRESULT get_MarginBottom(double* v) override { return Out(marginBottom_, v); }
  HRESULT put_MarginBottom(double v) override { return PutMargin(marginBottom_, v); }
  HRESULT get_MarginLeft(double* v) override { return Out(marginLeft_, v); }
  HRESULT put_MarginLeft(double v) override { return PutMargin(marginLeft_, v); }
  HRESULT get_MarginRight(double* v) override { return Out(marginRight_, v); }
  HRESULT put_MarginRight(double v) override { return PutMargin(marginRight_, v); }
  HRESULT get_ShouldPrintBackgrounds(BOOL* v) override { return Out(backgrounds_, v); }
  HRESULT put_ShouldPrintBackgrounds(BOOL v) override {
    // Any nonzero BOOL is stored as TRUE, so putting 5 reads back as TRUE.
    backgrounds_ = v != FALSE ? TRUE : FALSE;
    return S_OK;
  }

 private:
  static HRESULT PutPositive(double& slot, double v) {
    // Written as a negated comparison so NaN is rejected along with zero and negatives: NaN > 0 is
    // false, so the setter answers E_INVALIDARG.
    if (!(v > 0)) return E_INVALIDARG;
    slot = v;
    return S_OK;
  }
  static HRESULT PutMargin(double& slot, double v) {
    // Zero is accepted, while negatives and NaN are rejected the same way as in PutPositive.
    if (!(v >= 0)) return E_INVALIDARG;
    slot = v;
    return S_OK;
  }
  // Defaults returned by the getters until a setter replaces them.
  COREWEBVIEW2_PRINT_ORIENTATION orientation_ = COREWEBVIEW2_PRINT_ORIENTATION_PORTRAIT;
  double pageWidth_ = 8.5;
  double pageHeight_ = 11;
  double marginTop_ = 0.4;
  double marginBottom_ = 0.4;
  double marginLeft_ = 0.4;
  double marginRight_ = 0.4;
  BOOL backgrounds_ = FALSE;
};
