/*
 * Turns the "--proxy-server=" value in a creation's argument string into a QNetworkProxy and sets
 * it for the whole process. A throwaway page then sends one request through the engine before the
 * caller's continuation runs. That continuation runs once, either when the load finishes or when
 * the timeout fires, whichever comes first.
 */
#include "engine/EngineProxy.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace {
const QString kPrefix = QStringLiteral("--proxy-server=");
// A warm-up that hangs must not hold the creation.
constexpr int kWarmUpTimeoutMs = 3000;

QNetworkProxy Parse(QString value) {
  value = value.trimmed();
  // Surrounding quotes are stripped only when both ends have one.
  if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"')) value = value.mid(1, value.size() - 2);
  // A per-scheme list ("http=a:1;https=b:2") uses its first entry.
  value = value.section(u';', 0, 0);
  if (const qsizetype eq = value.indexOf(u'='); eq >= 0 && !value.left(eq).contains(u'/')) value = value.mid(eq + 1);
  if (value.isEmpty() || value.compare(QLatin1String("direct://"), Qt::CaseInsensitive) == 0)
    return QNetworkProxy(QNetworkProxy::NoProxy);
  if (!value.contains(QLatin1String("://"))) value.prepend(QLatin1String("http://"));
  const QUrl url(value, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty()) return QNetworkProxy(QNetworkProxy::NoProxy);
  // "socks", "socks4" and "socks5" are all given the SOCKS5 type, with 1080 as the default port.
  if (scheme == QLatin1String("socks5") || scheme == QLatin1String("socks") || scheme == QLatin1String("socks4"))
    return QNetworkProxy(QNetworkProxy::Socks5Proxy, url.host(), static_cast<quint16>(url.port(1080)));
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
    return QNetworkProxy(QNetworkProxy::HttpProxy, url.host(),
                         static_cast<quint16>(url.port(scheme == QLatin1String("https") ? 443 : 80)));
  // Any other scheme, such as ftp, means no proxy.
  return QNetworkProxy(QNetworkProxy::NoProxy);
}
}  // namespace

std::optional<QNetworkProxy> EngineProxy::FromArguments(const QString& arguments) {
  std::optional<QNetworkProxy> found;
  // Arguments are separated by blanks; a quoted value may hold none anyway.
  for (const QString& arg : arguments.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
    // Each match overwrites the previous one, so the last "--proxy-server=" argument wins.
    if (arg.startsWith(kPrefix)) found = Parse(arg.mid(kPrefix.size()));
  }
  return found;
}

void EngineProxy::Apply(const QString& arguments, QWebEngineProfile* profile, std::function<void()> then) {
  const std::optional<QNetworkProxy> proxy = FromArguments(arguments);
  if (!proxy || !profile) {
    then();
    return;
  }
  QNetworkProxy::setApplicationProxy(*proxy);
  // Port 9 on this machine: refused at once, never through a proxy.
  auto* page = new QWebEnginePage(profile);
  auto finish = std::make_shared<std::function<void()>>(std::move(then));
  QPointer<QWebEnginePage> guard(page);
  // Both the load signal and the timer call this lambda. Emptying the shared function on the first
  // call makes the second call return early. The function is moved out before it runs, so a
  // reentrant call also finds it empty.
  auto done = [finish, guard] {
    if (!*finish) return;
    auto f = std::move(*finish);
    *finish = nullptr;
    if (guard) guard->deleteLater();
    f();
  };
  QObject::connect(page, &QWebEnginePage::loadFinished, page, [done](bool) { done(); });
  // Using the page as context drops the timer if the page is deleted first.
  QTimer::singleShot(kWarmUpTimeoutMs, page, [done] { done(); });
  page->load(QUrl(QStringLiteral("http://127.0.0.1:9/")));
}
