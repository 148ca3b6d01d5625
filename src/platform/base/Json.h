#pragma once
// JSON values of the run-time library. ParseJSONValue gives a tree that the
// caller owns; type tests are dynamic_cast, as with the class library.
#include <cstdint>
#include <memory>
#include <vector>

#include "String.h"

class TJSONValue {
 public:
  virtual ~TJSONValue() = default;
  // nullptr for empty, blank or invalid text, or nesting deeper than 1000
  // levels (never raises).
  static TJSONValue* ParseJSONValue(const String& text);
  // The value's text: a string's characters, a number's digits, "true",
  // "false", "null"; "" for arrays and objects.
  virtual String Value() const { return String(); }
  virtual String ToJSON() const = 0;
  virtual bool Null() const { return false; }
};

class TJSONString : public TJSONValue {
 public:
  explicit TJSONString(String value) : value_(std::move(value)) {}
  String Value() const override { return value_; }
  String ToJSON() const override;

 private:
  String value_;
};

class TJSONNumber : public TJSONValue {
 public:
  // text: the number as written in JSON.
  explicit TJSONNumber(String text) : text_(std::move(text)) {}
  explicit TJSONNumber(int64_t v);
  String Value() const override { return text_; }
  String ToJSON() const override { return text_; }
  double AsDouble() const;
  // The number cut towards zero (0 when out of range).
  int64_t AsInt64() const;
  int32_t AsInt() const { return static_cast<int32_t>(AsInt64()); }

 private:
  String text_;
};

class TJSONBool : public TJSONValue {
 public:
  explicit TJSONBool(bool v) : value_(v) {}
  bool AsBoolean() const { return value_; }
  String Value() const override { return value_ ? u"true" : u"false"; }
  String ToJSON() const override { return Value(); }

 private:
  bool value_;
};

class TJSONTrue : public TJSONBool {
 public:
  TJSONTrue() : TJSONBool(true) {}
};

class TJSONFalse : public TJSONBool {
 public:
  TJSONFalse() : TJSONBool(false) {}
};

class TJSONNull : public TJSONValue {
 public:
  String Value() const override { return u"null"; }
  String ToJSON() const override { return u"null"; }
  bool Null() const override { return true; }
};

class TJSONArray : public TJSONValue {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  // nullptr when out of bounds. The array keeps ownership.
  TJSONValue* Items(int index) const;
  // Takes ownership.
  TJSONArray* Add(TJSONValue* v);
  String ToJSON() const override;

 private:
  std::vector<std::unique_ptr<TJSONValue>> items_;
};

class TJSONPair {
 public:
  TJSONPair(String name, TJSONValue* value) : name_(std::move(name)), value_(value) {}
  const String& Name() const { return name_; }
  TJSONValue* JsonValue() const { return value_.get(); }

 private:
  String name_;
  std::unique_ptr<TJSONValue> value_;
};

class TJSONObject : public TJSONValue {
 public:
  int Count() const { return static_cast<int>(pairs_.size()); }
  // nullptr when out of bounds.
  TJSONPair* Pairs(int index) const;
  // The first pair of that name (case-sensitive), or nullptr.
  TJSONValue* GetValue(const String& name) const;
  // Takes ownership of value; pairs keep their order, duplicates included.
  TJSONObject* AddPair(const String& name, TJSONValue* value);
  String ToJSON() const override;

 private:
  std::vector<std::unique_ptr<TJSONPair>> pairs_;
};
