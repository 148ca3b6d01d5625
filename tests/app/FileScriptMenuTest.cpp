// The File and Script menus on the scripted runtime: texts, captions, flags,
// answers, the cancel paths and the paths without a web view.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/AppFixture.h"

namespace {

using Kind = ScriptedDialogs::Kind;

// The prompts are compared whole, line breaks included.
const String kInjectPrompt = u"Enter script code:\nEnter the JavaScript code to run in the WebView.";
const String kInjectPreset = u"window.getComputedStyle(document.body).backgroundColor";
const String kCdpPrompt =
    u"CDP event name:\nEnter the name of the CDP event to subscribe to.\nYou may also have to call the \"enable\" "
    u"method of the\nevent's domain to receive events (for example \"Log.enable\").";

// Reads the file as raw bytes; a missing file gives an empty vector.
std::vector<uint8_t> FileBytes(const String& path) {
  std::ifstream in(ToUtf8(path), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
bool Exists(const String& path) { return std::filesystem::exists(ToUtf8(path)); }

class FileScriptMenuTest : public AppTest {
 protected:
  // A window whose start page is a loopback address, with its web view.
  TEdgeBrowserMainForm* Window(bool created = true) {
    // The settings are written before the window is made, so its start page is this loopback
    // address; with created false the web view appears only once runtime.Pump runs, as the tests
    // that pump before WebViewOf show.
    WriteIni("[Parm1]\r\nUrlStr=http://127.0.0.1:9/start\r\n");
    return NewWindow(created);
  }
};

TEST_F(FileScriptMenuTest, MenusHoldTheirItemsInOrder) {
  TEdgeBrowserMainForm* form = Window(false);
  struct Item {
    TMenuItem* menu;
    int index;
    TMenuItem* item;
    const char16_t* name;
    const char16_t* caption;
    TShortCut shortCut;
  };
  // Each row gives the parent menu, the position, name, caption and shortcut; only the first item
  // has a shortcut.
  const Item items[] = {
      {form->mniFile, 0, form->mniFileSaveScreenShot, u"mniFileSaveScreenShot", u"Save Screenshot", 16467},
      {form->mniFile, 1, form->mniFileGetDocumentTitle, u"mniFileGetDocumentTitle", u"Get Document Title", 0},
      {form->mniFile, 2, form->mniFileGetBrowserVersion, u"mniFileGetBrowserVersion", u"Get Browser Version", 0},
      {form->mniFile, 3, form->mniFilePrintBrowserUI, u"mniFilePrintBrowserUI", u"Print (browser UI)", 0},
      {form->mniFile, 4, form->mniFilePrintSystemUI, u"mniFilePrintSystemUI", u"Print (system UI)", 0},
      {form->mniFile, 5, form->mniFilePrintToPDF, u"mniFilePrintToPDF", u"Print To PDF", 0},
      {form->mniFile, 6, form->mniFileProxyServer, u"mniFileProxyServer", u"Proxy Server", 0},
      {form->mniScript, 0, form->mniScriptInjectScript, u"mniScriptInjectScript", u"Inject script", 0},
      {form->mniScript, 1, form->mniScriptSubscribeToCDPEvent, u"mniScriptSubscribeToCDPEvent",
       u"Subscribe to CDP event", 0},
      {form->mniScript, 2, form->mniScriptOpenDevToolsWindow, u"mniScriptOpenDevToolsWindow", u"Open DevTools Window",
       0},
      {form->mniScript, 3, form->mniScriptOpenTaskManagerWindow, u"mniScriptOpenTaskManagerWindow",
       u"Open Task Manager Window", 0},
  };
  // The File menu is first in the main menu and the Script menu third.
  EXPECT_EQ(form->MainMenu->Items()->Items(0), form->mniFile);
  EXPECT_EQ(form->MainMenu->Items()->Items(2), form->mniScript);
  // These counts make the table cover every item of both menus.
  EXPECT_EQ(form->mniFile->Count(), 7);
  EXPECT_EQ(form->mniScript->Count(), 4);
  for (const Item& i : items) {
    SCOPED_TRACE(ToUtf8(i.name));
    ASSERT_NE(i.item, nullptr);
    EXPECT_EQ(i.menu->Items(i.index), i.item);
    EXPECT_EQ(i.item->Name(), i.name);
    EXPECT_EQ(ToUtf8(i.item->Caption()), ToUtf8(i.caption));
    EXPECT_EQ(i.item->ShortCut(), i.shortCut);
    // Every item has a click handler.
    EXPECT_TRUE(static_cast<bool>(i.item->OnClick));
  }
}

TEST_F(FileScriptMenuTest, SaveDialogsCarryTheirProperties) {
  TEdgeBrowserMainForm* form = Window(false);
  struct Dialog {
    TSaveDialog* dialog;
    const char16_t* fileName;
    const char16_t* filter;
    const char16_t* title;
  };
  const Dialog saveDialogs[] = {
      {form->dlgSaveScreenshot, u"WebView2_Screenshot.png", u"PNG File|*.png", u"Screenshot file"},
      {form->dlgPrintToPDF, u"print.pdf", u"PDF File|*.pdf", u"Print to PDF file"},
  };
  for (const Dialog& d : saveDialogs) {
    SCOPED_TRACE(ToUtf8(d.title));
    EXPECT_EQ(d.dialog->FileName(), d.fileName);
    EXPECT_EQ(d.dialog->Filter(), d.filter);
    EXPECT_EQ(d.dialog->Title(), d.title);
    EXPECT_EQ(d.dialog->DefaultExt(), u"");
    // The option set is compared whole, so one flag too many or too few fails.
    EXPECT_TRUE(d.dialog->Options() == (TOpenOptions{ofOverwritePrompt, ofHideReadOnly, ofEnableSizing}));
  }
}

TEST_F(FileScriptMenuTest, SaveScreenshotWritesTheNameAsConfirmedAndKeepsIt) {
  TEdgeBrowserMainForm* form = Window();
  ScriptedWebView* wv = WebViewOf(form);
  ASSERT_NE(wv, nullptr);
  // No DefaultExt is set, so no extension is added to the confirmed name.
  const String path = Dir() + u"/shot";  // no ".png": written as confirmed
  dialogs->QueueFileName(path);
  form->mniFileSaveScreenShot->Click();

  const auto* file = dialogs->Last(Kind::FileDialog);
  ASSERT_NE(file, nullptr);
  // value is the name the dialog opened with, which is the designed default.
  EXPECT_EQ(file->value, u"WebView2_Screenshot.png");
  EXPECT_EQ(file->file.Title, u"Screenshot file");
  EXPECT_EQ(file->file.Filter, u"PNG File|*.png");
  EXPECT_TRUE(file->file.Kind == TFileDialogKind::Save);
  EXPECT_TRUE(file->file.Options.Contains(ofOverwritePrompt));
  // One capture, in PNG format.
  ASSERT_EQ(wv->Captures().size(), 1u);
  EXPECT_EQ(wv->Captures()[0].format, COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT_PNG);
  // The capture stays pending until CompleteCapturePreview, yet the file already exists.
  EXPECT_TRUE(Exists(path)) << "the file is created before the capture ends";
  EXPECT_FALSE(Exists(path + u".png"));
  // No box appears before the capture completes.
  EXPECT_EQ(dialogs->Count(Kind::MessageBox), 0);

  ASSERT_TRUE(wv->CompleteCapturePreview(S_OK));
  // The success completion leaves the scripted capture bytes in the file.
  EXPECT_EQ(FileBytes(path), ScriptedWebView::CaptureBytes());
  const auto* box = dialogs->Last(Kind::MessageBox);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text, u"Preview captured successfully");
  EXPECT_EQ(box->caption, u"Preview Capture");
  // 0x40 is MB_ICONINFORMATION from the header.
  EXPECT_EQ(box->flags, 0x40u);

  // The next use starts from the name last chosen; a failed capture says so.
  dialogs->QueueFileName(Dir() + u"/second.png");
  form->mniFileSaveScreenShot->Click();
  // The dialog reopens on the first confirmed path, not on the default.
  EXPECT_EQ(dialogs->Last(Kind::FileDialog)->value, path);
  ASSERT_TRUE(wv->CompleteCapturePreview(E_FAIL));
  EXPECT_EQ(dialogs->Last(Kind::MessageBox)->text, u"Preview not captured successfully");
  // Failure uses the same information icon.
  EXPECT_EQ(dialogs->Last(Kind::MessageBox)->flags, 0x40u);
}

TEST_F(FileScriptMenuTest, SaveScreenshotCancelledOrImpossibleWritesNothing) {
  struct Case {
    const char* what;
    bool created;
    bool cancel;
    std::string path;
  };
  // A cancelled dialog, a window without a web view, and a path whose folder does not exist; the
  // dialog shows in each.
  const Case cases[] = {
      {"cancelled", true, true, "/cancelled.png"},
      {"no web view", false, false, "/none.png"},
      {"folder missing", true, false, "/missing/shot.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TEdgeBrowserMainForm* form = Window(c.created);
    const String path = Dir() + FromUtf8(c.path);
    if (c.cancel)
      dialogs->QueueFileCancel();
    else
      dialogs->QueueFileName(path);
    // Records are cleared after queueing, so the counts below cover this click alone.
    dialogs->ClearRecords();
    form->mniFileSaveScreenShot->Click();
    // The save dialog shows once in every case, even without a web view.
    EXPECT_EQ(dialogs->Count(Kind::FileDialog), 1);
    EXPECT_FALSE(Exists(path));
    // A window not yet created has no web view to check.
    if (ScriptedWebView* wv = WebViewOf(form)) {
      EXPECT_TRUE(wv->Captures().empty());
    }
    // Pumping lets any pending creation finish; no late box may follow.
    runtime.Pump();
    EXPECT_EQ(dialogs->Count(Kind::MessageBox), 0);
    // Each case frees its window, so the next case starts from a fresh one.
    FreeWindow(form);
  }
}

TEST_F(FileScriptMenuTest, DocumentTitleAndBrowserVersionBoxes) {
  runtime.SetAvailableVersion(u"102.0.1.2");
  runtime.SetBrowserVersion(u"102.0.5005.177");
  // The version strings are set on the runtime before the window exists.
  TEdgeBrowserMainForm* form = Window(false);
  // The handler called directly with no sender acts like the click.
  form->mniFileGetDocumentTitleClick(nullptr);
  form->mniFileGetBrowserVersion->Click();
  // The first two boxes come before the web view exists: an empty title and the available runtime
  // version.
  runtime.Pump();
  WebViewOf(form)->SetDocumentTitle(u"ページの題");
  form->mniFileGetDocumentTitle->Click();
  // After creation the title comes from the page and the version from the browser.
  form->mniFileGetBrowserVersion->Click();

  struct Box {
    const char16_t* text;
    const char16_t* caption;
  };
  const Box expected[] = {
      {u"", u"Document Title"},
      {u"102.0.1.2", u"Browser Version Info Before WebView Creation"},
      {u"ページの題", u"Document Title"},
      {u"102.0.5005.177", u"Browser Version Info After WebView Creation"},
  };
  // Exactly four records, in order: both menu items reach a box with or without a web view.
  ASSERT_EQ(dialogs->Records().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const auto& r = dialogs->Records()[i];
    EXPECT_TRUE(r.kind == Kind::MessageBox);
    // Compared as UTF-8 so that a failure prints readable text.
    EXPECT_EQ(ToUtf8(r.text), ToUtf8(expected[i].text));
    EXPECT_EQ(r.caption, expected[i].caption);
    EXPECT_EQ(r.flags, 0x40u);
  }
}

TEST_F(FileScriptMenuTest, PrintDialogsByKind) {
  TEdgeBrowserMainForm* form = Window();
  ScriptedWebView* wv = WebViewOf(form);
  form->mniFilePrintBrowserUI->Click();
  form->mniFilePrintSystemUI->Click();
  // Browser kind first and system kind second, matching the click order.
  ASSERT_EQ(wv->PrintDialogsShown().size(), 2u);
  EXPECT_EQ(wv->PrintDialogsShown()[0], COREWEBVIEW2_PRINT_DIALOG_KIND_BROWSER);
  EXPECT_EQ(wv->PrintDialogsShown()[1], COREWEBVIEW2_PRINT_DIALOG_KIND_SYSTEM);
  // Printing records no dialog or box here.
  EXPECT_TRUE(dialogs->Records().empty());
}

TEST_F(FileScriptMenuTest, PrintDialogsNeedAWebViewAndTheInterface) {
  TEdgeBrowserMainForm* before = Window(false);
  before->mniFilePrintBrowserUI->Click();
  before->mniFilePrintSystemUI->Click();
  runtime.Pump();
  // Clicks made before creation are not replayed once the web view exists.
  EXPECT_TRUE(WebViewOf(before)->PrintDialogsShown().empty());

  // Web views made after this call lack the interface.
  runtime.RemoveInterface("ICoreWebView2_16");
  TEdgeBrowserMainForm* older = Window();
  older->mniFilePrintBrowserUI->Click();
  older->mniFilePrintSystemUI->Click();
  // Without the interface, ShowPrintUI is not even tried.
  EXPECT_EQ(WebViewOf(older)->Attempts("ShowPrintUI"), 0);
  EXPECT_TRUE(dialogs->Records().empty());
}

TEST_F(FileScriptMenuTest, PrintToPdfPrintsBackgroundsIntoTheConfirmedName) {
  TEdgeBrowserMainForm* form = Window();
  ScriptedWebView* wv = WebViewOf(form);
  const String path = Dir() + u"/page";
  dialogs->QueueFileName(path);
  form->mniFilePrintToPDF->Click();
  const auto* file = dialogs->Last(Kind::FileDialog);
  ASSERT_NE(file, nullptr);
  // The dialog opens on its designed default name.
  EXPECT_EQ(file->value, u"print.pdf");
  EXPECT_EQ(file->file.Title, u"Print to PDF file");
  EXPECT_EQ(file->file.Filter, u"PDF File|*.pdf");
  ASSERT_EQ(wv->PdfPrints().size(), 1u);
  EXPECT_EQ(wv->PdfPrints()[0].path, path);
  // The print passes a settings object with backgrounds turned on.
  EXPECT_TRUE(wv->PdfPrints()[0].hasSettings);
  EXPECT_EQ(wv->PdfPrints()[0].backgrounds, TRUE);
  runtime.Pump();
  EXPECT_EQ(dialogs->Count(Kind::MessageBox), 0) << "no completion feedback";
  // The dialog keeps the confirmed name for the next use.
  EXPECT_EQ(form->dlgPrintToPDF->FileName(), path);
}

TEST_F(FileScriptMenuTest, PrintToPdfWithoutWhatItNeedsDoesNothing) {
  struct Case {
    const char* what;
    bool created;
    bool cancel;
    const char* missing;
  };
  // Each case runs on its own ScriptedRuntime, so a removed interface stays with that case.
  const Case cases[] = {
      {"cancelled", true, true, nullptr},
      {"no environment yet", false, false, nullptr},
      {"no print settings", true, false, "ICoreWebView2Environment6"},
      {"no PDF printing", true, false, "ICoreWebView2_7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedRuntime local;
    if (c.missing) local.RemoveInterface(c.missing);
    WriteIni("[Parm1]\r\nUrlStr=http://127.0.0.1:9/start\r\n");
    // The form is built directly and freed at the end of the case; the local runtime is pumped
    // only where the case wants a web view.
    auto* form = new TEdgeBrowserMainForm(Application);
    if (c.created) local.Pump();
    dialogs->ClearRecords();
    if (c.cancel)
      dialogs->QueueFileCancel();
    else
      dialogs->QueueFileName(Dir() + u"/x.pdf");
    form->mniFilePrintToPDF->Click();
    EXPECT_EQ(dialogs->Count(Kind::FileDialog), 1);
    local.Pump();
    // DefaultInterface may be missing or of another type, so the check runs only on a scripted web
    // view.
    if (auto* wv = dynamic_cast<ScriptedWebView*>(form->EdgeBrowser->DefaultInterface())) {
      EXPECT_TRUE(wv->PdfPrints().empty());
    }
    // The one record is the file dialog; no box reports the failure.
    EXPECT_EQ(dialogs->Records().size(), 1u) << "no box follows";
    form->Free();
  }
}

TEST_F(FileScriptMenuTest, ProxyServerPromptsAndRecreatesOnTheCurrentAddress) {
  TEdgeBrowserMainForm* form = Window();
  ScriptedWebView* first = WebViewOf(form);
  first->SetSource(u"http://127.0.0.1:9/now");
  // The entry's spaces are kept: the argument below carries them verbatim.
  dialogs->QueueInput(true, u" 127.0.0.1:8080 ");
  form->mniFileProxyServer->Click();

  const auto* prompt = dialogs->Last(Kind::InputQuery);
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->caption, u"Proxy Server");
  EXPECT_EQ(prompt->text, u"Enter proxy server:");
  // The prompt starts empty, not with the current proxy.
  EXPECT_EQ(prompt->value, u"");
  EXPECT_EQ(form->EdgeBrowser->AdditionalBrowserArguments(), u"--proxy-server= 127.0.0.1:8080 ");
  // The old web view is closed at once; the new one waits for the pump.
  EXPECT_TRUE(first->IsClosed());
  EXPECT_FALSE(form->EdgeBrowser->WebViewCreated());
  runtime.Pump();
  ASSERT_EQ(runtime.EnvironmentRequests().size(), 2u);
  EXPECT_EQ(runtime.EnvironmentRequests()[0].AdditionalBrowserArguments, u"");
  // The first request is the window's own creation; the second carries the proxy argument.
  EXPECT_EQ(runtime.EnvironmentRequests()[1].AdditionalBrowserArguments, u"--proxy-server= 127.0.0.1:8080 ");
  ScriptedWebView* second = WebViewOf(form);
  ASSERT_NE(second, first);
  ASSERT_FALSE(second->Navigations().empty());
  // The new web view opens the address shown at that moment, not the start page.
  EXPECT_EQ(second->Navigations().back(), u"http://127.0.0.1:9/now");
  EXPECT_TRUE(form->edtAddress->Enabled()) << "the creation reached its handler";
}

TEST_F(FileScriptMenuTest, ProxyServerReplacesNeverDoubles) {
  TEdgeBrowserMainForm* form = Window();
  form->EdgeBrowser->SetAdditionalBrowserArguments(u"--proxy-server=old:1");
  // Each entry replaces the previous argument, so only one proxy-server argument remains; an empty
  // entry still recreates the web view.
  for (const char16_t* entry : {u"a.test:3128", u"", u"socks5://b.test:1080"}) {
    SCOPED_TRACE(ToUtf8(entry));
    dialogs->QueueInput(true, entry);
    form->mniFileProxyServer->Click();
    runtime.Pump();
    const String expected = String(u"--proxy-server=") + entry;
    EXPECT_EQ(form->EdgeBrowser->AdditionalBrowserArguments(), expected);
    ASSERT_NE(runtime.LastEnvironmentRequest(), nullptr);
    EXPECT_EQ(runtime.LastEnvironmentRequest()->AdditionalBrowserArguments, expected)
        << "an empty entry re-creates too";
    // Each entry leaves a created web view behind before the next one starts.
    EXPECT_TRUE(form->EdgeBrowser->WebViewCreated());
  }
  // One request for the window plus one for each of the three entries.
  EXPECT_EQ(runtime.EnvironmentRequests().size(), 4u);
}

TEST_F(FileScriptMenuTest, ProxyServerOnABlankPageOpensTheRecordedAddress) {
  TEdgeBrowserMainForm* form = Window();
  ScriptedWebView* first = WebViewOf(form);
  // The first web view made one navigation, to the start page.
  ASSERT_EQ(first->Navigations().size(), 1u);
  EXPECT_EQ(first->Navigations()[0], u"http://127.0.0.1:9/start");
  // On about:blank the recreated web view opens the start address from the settings instead.
  first->SetSource(u"about:blank");
  dialogs->QueueInput(true, u"127.0.0.1:3128");
  form->mniFileProxyServer->Click();
  runtime.Pump();
  ScriptedWebView* second = WebViewOf(form);
  ASSERT_NE(second, first);
  ASSERT_EQ(second->Navigations().size(), 1u);
  EXPECT_EQ(second->Navigations()[0], u"http://127.0.0.1:9/start");
}

TEST_F(FileScriptMenuTest, ProxyServerCancelledOrWithoutWebView) {
  // Cancel: nothing changes.
  TEdgeBrowserMainForm* form = Window();
  ScriptedWebView* wv = WebViewOf(form);
  // QueueInput(false) cancels the prompt.
  dialogs->QueueInput(false);
  form->mniFileProxyServer->Click();
  // The argument is unchanged and the web view is still open.
  EXPECT_EQ(form->EdgeBrowser->AdditionalBrowserArguments(), u"");
  EXPECT_FALSE(wv->IsClosed());
  // Still only the window's own creation request.
  EXPECT_EQ(runtime.EnvironmentRequests().size(), 1u);

  // While the first creation runs: only the property; that creation keeps
  // what it started with, the next one takes the argument.
  TEdgeBrowserMainForm* early = Window(false);
  dialogs->QueueInput(true, u"127.0.0.1:3128");
  early->mniFileProxyServer->Click();
  EXPECT_EQ(early->EdgeBrowser->AdditionalBrowserArguments(), u"--proxy-server=127.0.0.1:3128");
  runtime.Pump();
  ASSERT_EQ(runtime.EnvironmentRequests().size(), 2u);
  // Request 1 is the early window's creation, already under way when the proxy was entered.
  EXPECT_EQ(runtime.EnvironmentRequests()[1].AdditionalBrowserArguments, u"");
  early->EdgeBrowser->CloseWebView();
  early->EdgeBrowser->CreateWebView();
  runtime.Pump();
  // A later recreation by hand picks up the stored argument.
  EXPECT_EQ(runtime.LastEnvironmentRequest()->AdditionalBrowserArguments, u"--proxy-server=127.0.0.1:3128");

  // A further window starts without it.
  TEdgeBrowserMainForm* further = Window();
  EXPECT_EQ(further->EdgeBrowser->AdditionalBrowserArguments(), u"");
  // The proxy is never written to the settings file.
  EXPECT_EQ(ReadIni().find("proxy"), std::string::npos);
}

TEST_F(FileScriptMenuTest, InjectScriptRunsTheTextAndItsResultEmptiesTheLog) {
  TEdgeBrowserMainForm* form = Window();
  ScriptedWebView* wv = WebViewOf(form);
  form->Memo1->Lines()->Add(u"old line");
  // The queued text replaces the preset shown in the prompt.
  dialogs->QueueInput(true, u"document.title = 'x'");
  form->mniScriptInjectScript->Click();
  const auto* prompt = dialogs->Last(Kind::InputQuery);
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->caption, u"Inject Script");
  EXPECT_EQ(prompt->text, kInjectPrompt);
  EXPECT_EQ(prompt->value, kInjectPreset);
  ASSERT_EQ(wv->Scripts().size(), 1u);
  EXPECT_EQ(wv->Scripts()[0].script, u"document.title = 'x'");
  EXPECT_EQ(form->FScriptPurpose, 0);
  EXPECT_EQ(form->Memo1->Text(), u"old line\r\n") << "nothing happens before the result";
  // Completing the script with a result clears the log, since the purpose was 0.
  ASSERT_TRUE(wv->CompleteNextScript(u"\"x\""));
  EXPECT_EQ(form->Memo1->Lines()->Count(), 0);
  EXPECT_EQ(form->FScriptPurpose, 0);
  // No box shows the result.
  EXPECT_EQ(dialogs->Count(Kind::MessageBox), 0);
}

TEST_F(FileScriptMenuTest, InjectScriptResultTakesAnEarlierToolCommandsPurpose) {
  TEdgeBrowserMainForm* form = Window(false);
  form->MnDispSource->Click();  // no web view yet: no script, the purpose stays
  EXPECT_EQ(form->FScriptPurpose, 1);
  runtime.Pump();
  ScriptedWebView* wv = WebViewOf(form);
  ASSERT_TRUE(wv->Scripts().empty());
  dialogs->QueueInput(true, u"'%3Cp%3E'");
  form->mniScriptInjectScript->Click();
  // The injected script's result is handled under purpose 1: unquoted and percent-decoded into the
  // log, after which the purpose returns to 0.
  ASSERT_TRUE(wv->CompleteNextScript(u"\"%3Cp%3E\""));
  EXPECT_EQ(form->Memo1->Text(), u"<p>") << "handled as the source command's result";
  EXPECT_EQ(form->FScriptPurpose, 0);
}

TEST_F(FileScriptMenuTest, InjectScriptCancelledOrWithoutWebView) {
  TEdgeBrowserMainForm* form = Window();
  form->Memo1->Lines()->Add(u"kept");
  dialogs->QueueInput(false);
  form->mniScriptInjectScript->Click();
  // A cancelled prompt runs nothing.
  EXPECT_TRUE(WebViewOf(form)->Scripts().empty());

  TEdgeBrowserMainForm* early = Window(false);
  early->Memo1->Lines()->Add(u"kept");
  dialogs->QueueInput(true, u"1+1");
  early->mniScriptInjectScript->Click();
  // Both windows prompted, even the one without a web view.
  EXPECT_EQ(dialogs->Count(Kind::InputQuery), 2);
  runtime.Pump();
  // The entered script was not kept for the web view created later.
  EXPECT_TRUE(WebViewOf(early)->Scripts().empty());
  EXPECT_EQ(form->Memo1->Text(), u"kept\r\n");
  // Neither log changed.
  EXPECT_EQ(early->Memo1->Text(), u"kept\r\n");
}

TEST_F(FileScriptMenuTest, SubscribedEventsReachTheirBox) {
  TEdgeBrowserMainForm* form = Window();
  ScriptedWebView* wv = WebViewOf(form);
  dialogs->QueueInput(true, u"Page.domContentEventFired");
  form->mniScriptSubscribeToCDPEvent->Click();
  const auto* prompt = dialogs->Last(Kind::InputQuery);
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->caption, u"Subscribe to CDP Event");
  EXPECT_EQ(ToUtf8(prompt->text), ToUtf8(kCdpPrompt));
  // The prompt starts with Log.entryAdded.
  EXPECT_EQ(prompt->value, u"Log.entryAdded");
  // One handler is registered for the entered event name.
  EXPECT_EQ(wv->DevToolsHandlerCount(u"Page.domContentEventFired"), 1);

  // Raising the event calls the registered handler, which shows a box.
  wv->RaiseDevToolsProtocolEvent(u"Page.domContentEventFired", u"{\"timestamp\":1.5}");
  const auto* box = dialogs->Last(Kind::MessageBox);
  ASSERT_NE(box, nullptr);
  // The caption names the event; the text is its JSON parameters as received.
  EXPECT_EQ(box->caption, u"CDP Event Fired: Page.domContentEventFired");
  EXPECT_EQ(box->text, u"{\"timestamp\":1.5}");
  // Flags 0 is MB_OK, so the box has no icon.
  EXPECT_EQ(box->flags, 0u);
  // That a closed web view's subscriptions end is the runtime's: FileScriptMenuE2ETest.
}

TEST_F(FileScriptMenuTest, SubscribeCancelledOrWithoutWebViewRemembersNothing) {
  TEdgeBrowserMainForm* form = Window();
  dialogs->QueueInput(false);
  form->mniScriptSubscribeToCDPEvent->Click();
  // A cancelled prompt asks for no event receiver.
  EXPECT_TRUE(WebViewOf(form)->DevToolsReceiversAsked().empty());

  TEdgeBrowserMainForm* early = Window(false);
  dialogs->QueueInput(true, u"Log.entryAdded");
  early->mniScriptSubscribeToCDPEvent->Click();
  runtime.Pump();
  ScriptedWebView* wv = WebViewOf(early);
  EXPECT_TRUE(wv->DevToolsReceiversAsked().empty());
  // No handler fires for the event entered before creation.
  EXPECT_EQ(wv->RaiseDevToolsProtocolEvent(u"Log.entryAdded", u"{}").handlersCalled, 0);
  EXPECT_EQ(dialogs->Count(Kind::MessageBox), 0);
}

TEST_F(FileScriptMenuTest, DevToolsAndTaskManagerWindows) {
  TEdgeBrowserMainForm* early = Window(false);
  early->mniScriptOpenDevToolsWindow->Click();
  early->mniScriptOpenTaskManagerWindow->Click();
  runtime.Pump();
  // Clicks made before creation are not attempted and are not replayed by the pump.
  EXPECT_EQ(WebViewOf(early)->Attempts("OpenDevToolsWindow"), 0);
  EXPECT_EQ(WebViewOf(early)->Attempts("OpenTaskManagerWindow"), 0);

  early->mniScriptOpenDevToolsWindow->Click();
  early->mniScriptOpenTaskManagerWindow->Click();
  // After creation each click calls through exactly once.
  EXPECT_EQ(WebViewOf(early)->CallCount("OpenDevToolsWindow"), 1);
  EXPECT_EQ(WebViewOf(early)->CallCount("OpenTaskManagerWindow"), 1);

  // An older runtime without the task manager: nothing, and no box.
  runtime.RemoveInterface("ICoreWebView2_6");
  TEdgeBrowserMainForm* older = Window();
  older->mniScriptOpenTaskManagerWindow->Click();
  EXPECT_EQ(WebViewOf(older)->Attempts("OpenTaskManagerWindow"), 0);
  EXPECT_TRUE(dialogs->Records().empty());
}

TEST_F(FileScriptMenuTest, CtrlSFindsSaveScreenshot) {
  TEdgeBrowserMainForm* form = Window();
  // The menu finds the item by its shortcut.
  TMenuItem* item = form->MainMenu->FindItem(scCtrl | 'S');
  ASSERT_EQ(item, form->mniFileSaveScreenShot);
  // Cancelling means the click shows the dialog but captures nothing.
  dialogs->QueueFileCancel();
  item->Click();
  // One file dialog, the screenshot's.
  EXPECT_EQ(dialogs->Count(Kind::FileDialog), 1);
}

}  // namespace
