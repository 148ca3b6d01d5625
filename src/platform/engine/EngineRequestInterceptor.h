#pragma once
// Hands every request of one page to its web view (on the UI thread).
#include <QWebEngineUrlRequestInterceptor>

#include <functional>

class EngineRequestInterceptor : public QWebEngineUrlRequestInterceptor {
  Q_OBJECT

 public:
  using Callback = std::function<void(QWebEngineUrlRequestInfo&)>;
  explicit EngineRequestInterceptor(Callback callback) : callback_(std::move(callback)) {}
  void Detach() { callback_ = nullptr; }
  void interceptRequest(QWebEngineUrlRequestInfo& info) override;

 private:
  Callback callback_;
};
