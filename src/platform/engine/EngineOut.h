#pragma once
// The runtime API's out-parameters filled from Qt values.
#include <QString>

#include "qt/QtText.h"
#include "webview/WebView2.h"

inline HRESULT OutText(const QString& s, LPWSTR* out) { return OutText(FromQString(s), out); }
