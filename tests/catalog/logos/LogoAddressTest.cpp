#include "catalog/logos/LogoAddress.h"

#include "doubles/TestProgram.h"

using namespace tickwise;

class LogoAddressTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void isLogoAddress_data();
    void isLogoAddress();
};

void LogoAddressTest::isLogoAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("allowed");
    const auto row = [](const char *text, bool allowed) {
        QTest::newRow(text) << QString::fromLatin1(text) << allowed;
    };
    row("https://coin-images.coingecko.com/coins/images/1/large/bitcoin.png?1696501400", true);
    row("https://assets.coingecko.com/coins/images/1/large/bitcoin.png", true);
    row("https://assets.coingecko.com/", true);
    row("https://assets.coingecko.com/coins/1/a_b-c.D.png", true);
    row("https://assets.coingecko.com/../a//b", true);
    row("https://assets.coingecko.com/%zz", false);
    row("https://assets.coingecko.com/a\"b", false);
    row("https://assets.coingecko.com.", false);
    row("https://assets.coingecko.commerce/a.png", false);
    row("HTTPS://assets.coingecko.com/a.png", false);
    row("Https://assets.coingecko.com/a.png", false);
    row("https://ASSETS.coingecko.com/a.png", false);
    row("https://assets.coingecko.Com", false);
    row("https://%61ssets.coingecko.com/a.png", false);
    row("https://assets.coingecko.com:443/a.png", true);
    row("https://assets.coingecko.com", true);
    row("https://assets.coingecko.com?a", true);
    row("https://assets.coingecko.com#a", true);
    row("https://assets.coingecko.com/a.png?b@c:d", true);
    row("https://coin-images.coingecko.com", true);
    row("https://assets.coingecko.com:port/a.png", false);
    row("http://assets.coingecko.com/a.png", false);
    row("ftp://assets.coingecko.com/a.png", false);
    row("file:///etc/passwd", false);
    row("//assets.coingecko.com/a.png", false);
    row("https://coingecko.com/a.png", false);
    row("https://www.coingecko.com/a.png", false);
    row("https://evil.assets.coingecko.com/a.png", false);
    row("https://assets.coingecko.com.evil.example/a.png", false);
    row("https://assets.coingecko.com@evil.example/a.png", false);
    row("https://user@assets.coingecko.com/a.png", true);
    row("https://user:secret@assets.coingecko.com/a.png", true);
    row("https://assets.coingecko.com:443@evil.example/a.png", false);
    row("https://evil.example?@assets.coingecko.com/a.png", false);
    row("https://evil.example#@assets.coingecko.com/a.png", false);
    row("https://evil.example\\@assets.coingecko.com/a.png", false);
    row("https://evil.example/assets.coingecko.com", false);
    row("https:assets.coingecko.com/a.png", false);
    row("https://assets.coingecko.com/a b.png", false);
    row("https://assets.coingecko.com./a.png", false);
    row("https://127.0.0.1/a.png", false);
    row("https:///a.png", false);
    row(" https://assets.coingecko.com/a.png", false);
    row("assets.coingecko.com/a.png", false);
    row("not an address", false);
    row("", false);
}

void LogoAddressTest::isLogoAddress()
{
    QFETCH(QString, text);
    QFETCH(bool, allowed);
    QCOMPARE(tickwise::isLogoAddress(text), allowed);
}

TICKWISE_TEST(LogoAddressTest)
#include "LogoAddressTest.moc"
