// The console channel: only a registered script's own report, with its
// nonce and from its source, reaches its helper.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <string>
#include <vector>

#include "engine/EngineConsoleChannel.h"

namespace {

// Two helpers share one channel, so each case checks both that the right helper got the body and
// that the other got nothing.
TEST(EngineConsoleChannel, OnlyTheRegisteredScriptsReportsAreTaken) {
  EngineConsoleChannel channel;
  std::vector<std::string> probe, painted;
  const QString probeNonce =
      channel.Register(QStringLiteral("tarnwick-probe"), [&](const QString& b) { probe.push_back(b.toStdString()); });
  const QString paintedNonce = channel.Register(QStringLiteral("tarnwick-painted"),
                                                [&](const QString& b) { painted.push_back(b.toStdString()); });
  // A nonce is 32 lowercase hex digits; the "cut short" case below relies on that length.
  ASSERT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(probeNonce).hasMatch())
      << probeNonce.toStdString();
  ASSERT_NE(probeNonce, paintedNonce);
  // The prefix is name, colon, nonce, colon; an unregistered name gives an empty QString.
  EXPECT_EQ(QStringLiteral("tarnwick-probe:") + probeNonce + u':', channel.Prefix(QStringLiteral("tarnwick-probe")));
  EXPECT_EQ(QString(), channel.Prefix(QStringLiteral("tarnwick-other")));

  const QString probeSource = QStringLiteral("userscript:tarnwick-probe");
  const QString paintedSource = QStringLiteral("userscript:tarnwick-painted");
  // taken is what Take returns; the two bodies are what each helper received in that case.
  struct Case {
    const char* what;
    QString message;
    QString source;
    bool taken;
    const char* probeBody;  // what the probe's helper got, null for nothing
    const char* paintedBody;
  } cases[] = {
      {"the probe's report", "tarnwick-probe:" + probeNonce + ":content:http://a/b:c", probeSource, true,
       "content:http://a/b:c", nullptr},
      {"the capture's report", "tarnwick-painted:" + paintedNonce + ":7", paintedSource, true, nullptr, "7"},
      {"an empty body", "tarnwick-painted:" + paintedNonce + ":", paintedSource, true, nullptr, ""},
      {"no nonce", QStringLiteral("tarnwick-painted:7"), paintedSource, false, nullptr, nullptr},
      {"a guessed nonce", QStringLiteral("tarnwick-painted:0123456789abcdef0123456789abcdef:7"), paintedSource, false,
       nullptr, nullptr},
      {"the other helper's nonce", "tarnwick-painted:" + probeNonce + ":7", paintedSource, false, nullptr, nullptr},
      {"a nonce cut short", "tarnwick-painted:" + paintedNonce.left(31) + ":7", paintedSource, false, nullptr, nullptr},
      {"the nonce without its colon", "tarnwick-painted:" + paintedNonce + "7", paintedSource, false, nullptr, nullptr},
      {"from the page", "tarnwick-painted:" + paintedNonce + ":7", QStringLiteral("http://127.0.0.1/page"), false,
       nullptr, nullptr},
      {"from no source", "tarnwick-painted:" + paintedNonce + ":7", QString(), false, nullptr, nullptr},
      {"from the other helper's script", "tarnwick-painted:" + paintedNonce + ":7", probeSource, false, nullptr,
       nullptr},
      {"a name nobody registered", "tarnwick-other:" + paintedNonce + ":7", QStringLiteral("userscript:tarnwick-other"),
       false, nullptr, nullptr},
      {"the page's own message", QStringLiteral("hello"), QStringLiteral("http://127.0.0.1/page"), false, nullptr,
       nullptr},
      {"an empty message", QString(), probeSource, false, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared per case so a body delivered in an earlier case cannot satisfy a later expectation.
    probe.clear();
    painted.clear();
    // The cases show a report counts only when the message starts with its name's exact prefix and
    // the source is "userscript:" plus that name: "tarnwick-painted:<nonce>:7" from paintedSource
    // delivers "7", the same text from the page or from the probe's source does not.
    EXPECT_EQ(c.taken, channel.Take(c.message, c.source));
    // A delivered body must arrive exactly once, as a single element.
    EXPECT_EQ(c.probeBody ? std::vector<std::string>{c.probeBody} : std::vector<std::string>{}, probe);
    EXPECT_EQ(c.paintedBody ? std::vector<std::string>{c.paintedBody} : std::vector<std::string>{}, painted);
  }
}

// Two separate channels register the same name, so a nonce from one must not open the other.
TEST(EngineConsoleChannel, EachRegistrationHasANonceOfItsOwn) {
  EngineConsoleChannel one, two;
  int got = 0;
  const QString name = QStringLiteral("tarnwick-painted");
  const QString source = QStringLiteral("userscript:tarnwick-painted");
  const QString first = one.Register(name, [&](const QString&) { ++got; });
  const QString other = two.Register(name, [&](const QString&) { ++got; });
  EXPECT_NE(first, other) << "every web view's scripts have their own";
  // two knows only its own nonce for the name, so a report carrying one's nonce is refused.
  EXPECT_FALSE(two.Take(name + u':' + first + QStringLiteral(":1"), source));
  // Registering again replaces the nonce: the old one counts no more.
  const QString second = one.Register(name, [&](const QString&) { ++got; });
  EXPECT_NE(first, second);
  // After registering again only the newest nonce is accepted.
  EXPECT_FALSE(one.Take(name + u':' + first + QStringLiteral(":1"), source));
  EXPECT_TRUE(one.Take(name + u':' + second + QStringLiteral(":1"), source));
  // Only the report on the line above reached a helper; refused reports call none.
  EXPECT_EQ(1, got);
}

}  // namespace
