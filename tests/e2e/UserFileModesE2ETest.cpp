// Every file the window writes for the user, on the real engine: each new
// one takes the permission bits that the user's umask gives a new file.
#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>

#include <cstdlib>

#include "E2EWindow.h"
#include "support/Readers.h"
#include "support/ScopedValue.h"

namespace {

namespace fs = std::filesystem;
using Kind = ScriptedDialogs::Kind;

// The permission bits in octal, "none" when nothing stands there.
std::string ModeOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "none";
  char text[8];
  std::snprintf(text, sizeof text, "%04o", st.st_mode & 07777);
  return text;
}

bool Whole(const std::string& path, const std::string& head, const std::string& tail) {
  const std::string bytes = ReadFile(path);
  return bytes.rfind(head, 0) == 0 && bytes.find(tail) != std::string::npos;
}

class UserFileModesE2E : public EngineWindowTest {
 protected:
  void SetUp() override {
    EngineWindowTest::SetUp();
    RedirectHome();
    // The previous mask comes back from umask and is restored in TearDown; each test starts from
    // 022 whatever mask the runner had.
    savedMask_ = ::umask(022);
    server.ServeBytes("/page",
                      "<html><head><title>Files</title></head><body><img src=/i/pic.png>"
                      "<a id=plain href=/files/plain.bin>plain</a> <a id=chosen href=/files/chosen.bin>chosen</a>"
                      "</body></html>",
                      "text/html");
    server.ServeBytes("/i/pic.png", "not really a png", "image/png");
    // Both links answer with a 100 000-byte attachment named after the link, so a download is
    // complete only when its file reaches that exact size.
    for (const char* name : {"plain", "chosen"}) {
      server.Get(std::string("/files/") + name + ".bin", [name](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Disposition", std::string("attachment; filename=\"") + name + ".bin\"");
        res.set_content(std::string(100 * 1000, 'd'), "application/octet-stream");
      });
    }
  }
  void TearDown() override {
    EngineWindowTest::TearDown();
    ::umask(savedMask_);
  }
  // Waits for the full size rather than mere existence, so a file still being written does not
  // count; the error_code overloads keep a missing file from throwing.
  bool WaitForFile(const std::string& path, size_t size) {
    return WaitFor([&] {
      std::error_code ec;
      return fs::exists(path, ec) && fs::file_size(path, ec) == size;
    });
  }

 private:
  // Holds 022 until SetUp overwrites it with the runner's mask.
  mode_t savedMask_ = 022;
  ScopedValue<String> downloadUri_{DownloadScenarioUri, server.UrlW("/page")};
};

TEST_F(UserFileModesE2E, NewFilesTakeTheModeTheUmaskGives) {
  // With 022 a new file is expected at 0644, and with 077 at 0600.
  for (const mode_t mask : {022, 077}) {
    SCOPED_TRACE(mask);
    ::umask(mask);
    char wanted[8], name[16];
    // 0666 & ~022 gives 0644 and 0666 & ~077 gives 0600, printed in the same four-digit form
    // ModeOf returns.
    std::snprintf(wanted, sizeof wanted, "%04o", 0666 & ~mask);
    // Gives "/mask022" or "/mask077", so each pass writes into its own folder.
    std::snprintf(name, sizeof name, "/mask%03o", mask);
    const std::string dir = Dir() + name;
    const std::string out = dir + "/out";
    fs::create_directories(out);
    const std::string downloads = Dir() + "/home/Downloads";
    // The default download folder is emptied so that plain.bin from the 022 pass cannot satisfy
    // the wait in the 077 pass.
    fs::remove_all(downloads);
    // Clearing records lets the screenshot wait below expect exactly one message box in this pass.
    dialogs->ClearRecords();
    TEdgeBrowserMainForm* form = OpenWindow("/page", "OutpFolder=" + out + "\r\n");
    // The harvest later copies this image, so it must have finished loading first.
    ASSERT_TRUE(WaitFor([&] { return RunScript(form, u"document.images[0].complete") == u"true"; }));
    std::vector<std::pair<std::string, std::string>> written;  // what, path

    const std::string shot = dir + "/shot.png";
    dialogs->QueueFileName(FromUtf8(shot));
    form->mniFileSaveScreenShot->Click();
    ASSERT_TRUE(WaitFor([&] { return dialogs->Count(Kind::MessageBox) == 1; }));
    written.push_back({"screenshot", shot});

    const std::string pdf = dir + "/page.pdf";
    dialogs->QueueFileName(FromUtf8(pdf));
    form->mniFilePrintToPDF->Click();
    // A PDF counts as written only once it starts with its header and holds its trailer; the short
    // spin after lets the writer finish.
    ASSERT_TRUE(WaitFor([&] { return Whole(pdf, "%PDF", "%%EOF"); }, 30000));
    Spin(300);
    written.push_back({"Print To PDF", pdf});
    // Printed over, a file keeps its own bits.
    const std::string over = dir + "/over.pdf";
    // This file already exists at 0640, which differs from both wanted modes, so the check shows
    // the mode was kept and not reapplied. It is not added to the list below.
    std::ofstream(over) << "old";
    fs::permissions(over, fs::perms(0640));
    dialogs->QueueFileName(FromUtf8(over));
    form->mniFilePrintToPDF->Click();
    ASSERT_TRUE(WaitFor([&] { return Whole(over, "%PDF", "%%EOF"); }, 30000));
    Spin(300);
    EXPECT_EQ(ModeOf(over), "0640");

    const std::string printed = dir + "/printed.pdf";
    form->mniFilePrintSystemUI->Click();
    QPrintDialog* system = nullptr;
    ASSERT_TRUE(WaitFor([&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == "SystemPrintDialog") system = qobject_cast<QPrintDialog*>(w);
      return system != nullptr;
    }));
    // If there is a printer list, the last entry whose name contains PDF is chosen.
    if (auto* printers = system->findChild<QComboBox*>("printers"))
      for (int i = 0; i < printers->count(); ++i)
        if (printers->itemText(i).contains("PDF")) printers->setCurrentIndex(i);
    auto* file = system->findChild<QLineEdit*>("filename");
    ASSERT_NE(file, nullptr);
    file->setText(QString::fromStdString(printed));
    system->accept();
    ASSERT_TRUE(WaitFor([&] { return Whole(printed, "%PDF", "%%EOF"); }, 30000));
    Spin(300);
    written.push_back({"Print (system UI)", printed});

    form->MnGetImages->Click();
    // The harvest writes into the folder given as OutpFolder when the window was opened.
    ASSERT_TRUE(WaitFor([&] { return form->FScriptPurpose == 0 && fs::exists(out + "/pic.png"); }));
    written.push_back({"harvested image", out + "/pic.png"});

    RunScript(form, u"document.getElementById('plain').click(); 1");
    ASSERT_TRUE(WaitForFile(downloads + "/plain.bin", 100 * 1000));
    written.push_back({"download nobody took over", downloads + "/plain.bin"});

    // Switching the scenario reloads the page; the click waits for that load so it lands on the
    // new document.
    const int loaded = Completions(form);
    form->mniScenarioCustomDownloadDeferred->Click();
    ASSERT_TRUE(WaitForCompletions(form, loaded + 1));
    const std::string chosen = dir + "/chosen.bin";
    // Answers the path question asked for the deferred download with the chosen file.
    dialogs->QueueInput(true, FromUtf8(chosen));
    RunScript(form, u"document.getElementById('chosen').click(); 1");
    ASSERT_TRUE(WaitForFile(chosen, 100 * 1000));
    written.push_back({"download to a chosen path", chosen});

    // The settings file is removed so that closing writes a new file; an existing file would keep
    // its own bits, as over.pdf shows.
    fs::remove(IniPath());
    form->Close();
    ASSERT_TRUE(fs::exists(IniPath()));
    written.push_back({"settings file", IniPath()});

    for (const auto& [what, path] : written) EXPECT_EQ(ModeOf(path), wanted) << what << ": " << path;
  }
}

}  // namespace
