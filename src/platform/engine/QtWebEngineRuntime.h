#pragma once
// The web-view runtime on Qt WebEngine.

// Before QApplication exists: Chromium's flags (background networking off,
// and every host mapped to 127.0.0.1 when TARNWICK_LOOPBACK_ONLY=1), the
// sandbox switch for root, and the shared OpenGL contexts Qt WebEngine needs.
void PrepareQtWebEngineProcess(int& argc, char** argv);

// Makes the real engine the runtime behind CreateCoreWebView2EnvironmentWithOptions
// and GetAvailableCoreWebView2BrowserVersionString.
void InstallQtWebEngineRuntime();
