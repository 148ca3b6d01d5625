#pragma once
// One persistent Qt WebEngine profile per user-data folder, shared by every
// web view on that folder. Pages must go before their profile, also at exit,
// so pages register a teardown here.
#include <QString>

#include <functional>
#include <map>
#include <memory>

class QWebEngineProfile;

class EngineProfileStore {
 public:
  // Deletes its profile when the last holder lets go.
  struct Handle {
    QWebEngineProfile* profile = nullptr;
    QString folder;
    ~Handle();
  };

  static EngineProfileStore& Instance();

  // Empty when the folder cannot be created.
  std::shared_ptr<Handle> Acquire(const QString& userDataFolder);

  int RegisterTeardown(std::function<void()> teardown);
  void UnregisterTeardown(int id);
  // Closes every page still alive, then every profile (application exit).
  void TearDownAll();

 private:
  EngineProfileStore();
  std::map<QString, std::weak_ptr<Handle>> profiles_;
  std::map<int, std::function<void()>> teardowns_;
  int nextTeardown_ = 0;
};
