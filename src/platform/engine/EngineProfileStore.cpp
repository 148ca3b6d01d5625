#include "engine/EngineProfileStore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QWebEngineProfile>

EngineProfileStore::Handle::~Handle() { delete profile; }

EngineProfileStore& EngineProfileStore::Instance() {
  static EngineProfileStore* store = new EngineProfileStore;
  return *store;
}

EngineProfileStore::EngineProfileStore() {
  // Without exec() there is no aboutToQuit, so the post routine is the last
  // chance to close pages before their profiles go.
  if (auto* app = QCoreApplication::instance())
    QObject::connect(app, &QCoreApplication::aboutToQuit, [] { Instance().TearDownAll(); });
  qAddPostRoutine([] { Instance().TearDownAll(); });
}

std::shared_ptr<EngineProfileStore::Handle> EngineProfileStore::Acquire(const QString& userDataFolder) {
  const QString folder = QDir::cleanPath(QFileInfo(userDataFolder).absoluteFilePath());
  auto found = profiles_.find(folder);
  if (found != profiles_.end()) {
    if (auto alive = found->second.lock(); alive && alive->profile) return alive;
  }
  if (!QDir().mkpath(folder) || !QDir().mkpath(folder + "/Cache")) return nullptr;

  // The storage name only has to be unique per folder; the folder itself is
  // set as the storage path.
  const QByteArray hash = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
  auto handle = std::make_shared<Handle>();
  handle->folder = folder;
  handle->profile = new QWebEngineProfile(QStringLiteral("tarnwick-") + QString::fromLatin1(hash));
  handle->profile->setPersistentStoragePath(folder);
  handle->profile->setCachePath(folder + "/Cache");
  handle->profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
  profiles_[folder] = handle;
  return handle;
}

int EngineProfileStore::RegisterTeardown(std::function<void()> teardown) {
  const int id = ++nextTeardown_;
  teardowns_[id] = std::move(teardown);
  return id;
}

void EngineProfileStore::UnregisterTeardown(int id) { teardowns_.erase(id); }

void EngineProfileStore::TearDownAll() {
  // A teardown unregisters itself; take them out first.
  auto pending = std::move(teardowns_);
  teardowns_.clear();
  for (auto& [id, teardown] : pending) teardown();
  for (auto& [folder, weak] : profiles_) {
    if (auto alive = weak.lock()) {
      delete alive->profile;
      alive->profile = nullptr;
    }
  }
}
