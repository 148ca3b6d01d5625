#pragma once
// How a script's value becomes the JSON text the runtime delivers.
#include <QString>
#include <QVariant>

namespace EngineScriptResult {
// The script, evaluated in the page's global scope, as a JSON text prefixed
// with 'j'; 'c' when the page's policy refuses evaluation of strings.
QString Wrap(const QString& script);
// The JSON text of a wrapped result; empty when the page refused the wrapper.
QString Unwrap(const QVariant& value, bool* refused);
// A value as Qt gives it, as JSON text ("null" for nothing).
QString VariantToJson(const QVariant& value);
}  // namespace EngineScriptResult
