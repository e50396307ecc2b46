#include "platform/network/SystemProxies.h"

#include "demo/LoopbackMarket.h"
#include "doubles/TestProgram.h"
#include "platform/network/NetworkHttpClient.h"
#include "platform/network/ProxyEnvironment.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>

using namespace tickwise;
using namespace tickwise::test;
using namespace std::chrono_literals;

namespace {

/// A proxy on 127.0.0.1 that leads every tunnel to the same port and answers everything else itself.
class SmallProxy : public QTcpServer
{
public:
    explicit SmallProxy(quint16 target)
        : m_target(target)
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] { take(nextPendingConnection()); });
    }

    QByteArray address() const { return "http://127.0.0.1:" + QByteArray::number(serverPort()); }

    QByteArray refusal; ///< answers instead of a tunnel
    QList<QByteArray> requestLines;

private:
    void take(QTcpSocket *client)
    {
        connect(client, &QIODevice::readyRead, this, [this, client] { answer(client); });
        connect(client, &QAbstractSocket::disconnected, client, &QObject::deleteLater);
    }

    void answer(QTcpSocket *client)
    {
        if (!client->peek(64 * 1024).contains("\r\n\r\n"))
            return;
        requestLines.append(client->readAll().split('\r').first());
        if (!requestLines.last().startsWith("CONNECT"))
            client->write("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nby proxy\n");
        else if (!refusal.isEmpty())
            client->write(refusal);
        else
            join(client);
    }

    void join(QTcpSocket *client)
    {
        client->disconnect(this);
        auto *const server = new QTcpSocket(client);
        connect(server, &QAbstractSocket::connected, client,
                [client] { client->write("HTTP/1.1 200 Connected\r\n\r\n"); });
        connect(server, &QIODevice::readyRead, client, [=] { client->write(server->readAll()); });
        connect(client, &QIODevice::readyRead, server, [=] { server->write(client->readAll()); });
        connect(server, &QAbstractSocket::disconnected, client, &QAbstractSocket::disconnectFromHost);
        server->connectToHost(QHostAddress(QHostAddress::LocalHost), m_target);
    }

    quint16 m_target;
};

/// Lookups of which the first waits until it is let go.
struct SlowLookups
{
    std::vector<QByteArray> operator()(const QByteArray &url) const
    {
        asked->append(url);
        begun->release();
        if (asked->size() == 1) {
            mayEnd->acquire();
            hasEnded->release();
        }
        return {"http://proxy:1"};
    }

    std::shared_ptr<QByteArrayList> asked = std::make_shared<QByteArrayList>(); // read while no lookup is under way
    std::shared_ptr<QSemaphore> begun = std::make_shared<QSemaphore>();
    std::shared_ptr<QSemaphore> mayEnd = std::make_shared<QSemaphore>();
    std::shared_ptr<QSemaphore> hasEnded = std::make_shared<QSemaphore>();
};

QUrl server(const char *name)
{
    return QUrl(QStringLiteral("https://%1.example").arg(QLatin1String(name)));
}

} // namespace

class SystemProxiesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void usableProxies_data();
    void usableProxies();
    void loopbackHosts_data();
    void loopbackHosts();
    void answersLaterOnThisThread();
    void asksForTheServerOnly();
    void answersEachQuestion();
    void aDroppedQuestionIsNotAnswered();
    void droppingInTheAnswer();
    void doesNotWaitForALookup();
    void aLookupWithoutEndHoldsUpNobody();
    void questionsBehindAStuckLookupAreAnswered();
    void knownAnswersHoldWhileAnotherLookupIsStuck();
    void aSlowLookupIsNotStuck();
    void requestsForAHostShareALookup();
    void keepsAnswers();
    void answersGrowOld();
    void resettingForgetsAnswers();
    void resettingForgetsTheLookupUnderWay();
    void droppedQuestionsAreNotLookedUp();
    void requestsGoThroughTheProxy();
    void requestsGoThroughATunnel_data();
    void requestsGoThroughATunnel();
    void loopbackGoesThroughNoProxy();
    void droppingARequestDuringTheLookup();

private:
    Result<HttpResponse> fetch(const QUrl &url);
};

void SystemProxiesTest::init()
{
    clearProxyEnvironment();
}

Result<HttpResponse> SystemProxiesTest::fetch(const QUrl &url)
{
    NetworkHttpClient client(LoopbackMarket::authorities(), [] { return true; });
    HttpRequest request;
    request.url = url;
    std::optional<Result<HttpResponse>> outcome;
    const Subscription subscription = client.send(request, [&](Result<HttpResponse> r) { outcome = std::move(r); });
    [&outcome] { QTRY_VERIFY(outcome.has_value()); }();
    return outcome.value_or(failure(UrlLoadingError{UrlErrorCode::cancelled, {}, 0, {}}));
}

void SystemProxiesTest::usableProxies_data()
{
    QTest::addColumn<std::vector<QByteArray>>("answers");
    QTest::addColumn<QByteArray>("proxy");
    const auto row = [](const char *name, std::vector<QByteArray> answers, const char *proxy) {
        QTest::newRow(name) << answers << QByteArray(proxy);
    };
    row("nothing", {}, "");
    row("direct", {"direct://"}, "");
    row("direct first", {"direct://", "http://proxy:3128"}, "");
    row("HTTP", {"http://proxy:3128"}, "http://proxy:3128");
    row("HTTP, with a slash", {"http://proxy:3128/"}, "http://proxy:3128");
    row("HTTP, no port", {"http://proxy"}, "http://proxy:80");
    row("HTTPS", {"https://proxy:8443"}, "https://proxy:8443");
    row("HTTPS, no port", {"https://proxy"}, "https://proxy:443");
    row("SOCKS", {"socks://proxy:1081"}, "socks5h://proxy:1081");
    row("SOCKS 5", {"socks5://proxy"}, "socks5h://proxy:1080");
    row("SOCKS 5, host names", {"socks5h://proxy:1"}, "socks5h://proxy:1");
    row("SOCKS 4", {"socks4://10.0.0.1:1080"}, "socks4a://10.0.0.1:1080");
    row("SOCKS 4a", {"socks4a://10.0.0.1"}, "socks4a://10.0.0.1:1080");
    row("user and password", {"http://me:p%40ss@proxy:3128"}, "http://me:p%40ss@proxy:3128");
    row("IPv6", {"http://[fe80::1]:3128"}, "http://[fe80::1]:3128");
    row("the first that is understood", {"gopher://proxy:70", "http://", "http://second:8080", "http://third:1"},
        "http://second:8080");
    row("none that is understood", {"gopher://proxy:70", "pac+http://proxy/x.pac", "proxy:3128", ""}, "");
    row("blanks", {" http://proxy:3128 "}, "http://proxy:3128");
    row("capitals", {"HTTP://proxy:3128"}, "http://proxy:3128");
}

void SystemProxiesTest::usableProxies()
{
    QFETCH(std::vector<QByteArray>, answers);
    QFETCH(QByteArray, proxy);
    QCOMPARE(usableProxy(answers), proxy);
}

void SystemProxiesTest::loopbackHosts_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("expected");
    for (const char *host : {"localhost", "127.0.0.1", "127.255.0.9", "::1", "::ffff:127.0.0.1"})
        QTest::newRow(host) << QString::fromLatin1(host) << true;
    for (const char *host : {"", "example.com", "localhost.example.com", "128.0.0.1", "10.127.0.1", "::2",
                             "::ffff:128.0.0.1", "fe80::1", "127.example.com"})
        QTest::addRow("not \"%s\"", host) << QString::fromLatin1(host) << false;
}

void SystemProxiesTest::loopbackHosts()
{
    QFETCH(QString, host);
    QFETCH(bool, expected);
    QCOMPARE(isLoopback(host), expected);
}

void SystemProxiesTest::answersLaterOnThisThread()
{
    const QThread *askedOn = nullptr;
    SystemProxies proxies([&askedOn](const QByteArray &) {
        askedOn = QThread::currentThread();
        return std::vector<QByteArray>{"http://proxy:3128"};
    });
    QThread *answeredOn = nullptr;
    QByteArray answer;
    const Subscription query = proxies.find(QUrl(QStringLiteral("https://a.example/")), [&](const QByteArray &proxy) {
        answeredOn = QThread::currentThread();
        answer = proxy;
    });
    QVERIFY(!answeredOn);
    QTRY_VERIFY(answeredOn);
    QCOMPARE(answeredOn, QThread::currentThread());
    QVERIFY(askedOn != answeredOn);
    QCOMPARE(answer, QByteArray("http://proxy:3128"));
}

void SystemProxiesTest::asksForTheServerOnly()
{
    QByteArray asked;
    SystemProxies proxies([&asked](const QByteArray &url) {
        asked = url;
        return std::vector<QByteArray>{};
    });
    bool isAnswered = false;
    const Subscription query = proxies.find(QUrl(QStringLiteral("https://me:secret@a.example:8443/path?key=1#x")),
                                            [&](const QByteArray &) { isAnswered = true; });
    QTRY_VERIFY(isAnswered);
    QCOMPARE(asked, QByteArray("https://a.example:8443/"));
}

void SystemProxiesTest::answersEachQuestion()
{
    SystemProxies proxies([](const QByteArray &url) {
        return std::vector<QByteArray>{"http://for." + QUrl::fromEncoded(url).host().toLatin1() + ":1"};
    });
    std::vector<Subscription> queries;
    QList<QByteArray> answers;
    for (const char *host : {"a", "b", "c"})
        queries.push_back(proxies.find(QUrl(QStringLiteral("https://") + QString::fromLatin1(host)),
                                       [&](const QByteArray &proxy) { answers.append(proxy); }));
    QTRY_COMPARE(answers.size(), 3);
    QCOMPARE(answers, (QList<QByteArray>{"http://for.a:1", "http://for.b:1", "http://for.c:1"}));
}

void SystemProxiesTest::aDroppedQuestionIsNotAnswered()
{
    QSemaphore begun;
    QSemaphore mayEnd;
    SystemProxies proxies([&](const QByteArray &) {
        begun.release();
        mayEnd.acquire();
        return std::vector<QByteArray>{};
    });
    bool isAnswered = false;
    Subscription dropped =
        proxies.find(QUrl(QStringLiteral("https://a.example")), [&](const QByteArray &) { isAnswered = true; });
    begun.acquire();
    dropped.cancel();
    bool isNextAnswered = false;
    const Subscription next =
        proxies.find(QUrl(QStringLiteral("https://b.example")), [&](const QByteArray &) { isNextAnswered = true; });
    mayEnd.release(2);
    QTRY_VERIFY(isNextAnswered);
    QVERIFY(!isAnswered);
}

void SystemProxiesTest::droppingInTheAnswer()
{
    SystemProxies proxies([](const QByteArray &) { return std::vector<QByteArray>{"http://proxy:1"}; });
    Subscription query;
    QByteArray answer;
    query = proxies.find(QUrl(QStringLiteral("https://a.example")), [&](const QByteArray &proxy) {
        query.cancel();
        answer = proxy;
    });
    QTRY_COMPARE(answer, QByteArray("http://proxy:1"));
}

void SystemProxiesTest::doesNotWaitForALookup()
{
    const auto begun = std::make_shared<QSemaphore>();
    const auto mayEnd = std::make_shared<QSemaphore>();
    const auto hasEnded = std::make_shared<QSemaphore>();
    QElapsedTimer time;
    {
        SystemProxies proxies([=](const QByteArray &) {
            begun->release();
            mayEnd->acquire();
            hasEnded->release();
            return std::vector<QByteArray>{};
        });
        const Subscription query = proxies.find(QUrl(QStringLiteral("https://a.example")), [](const QByteArray &) {});
        begun->acquire();
        time.start();
    }
    QVERIFY2(time.elapsed() < 20000, qPrintable(QString::number(time.elapsed())));
    mayEnd->release();
    hasEnded->acquire();
}

void SystemProxiesTest::aLookupWithoutEndHoldsUpNobody()
{
    const SlowLookups lookups;
    QByteArrayList found;
    const auto note = [&found](const QByteArray &proxy) { found.append(proxy); };
    SystemProxies proxies(lookups, {.longestLookup = 1s});
    QByteArrayList ofEndless;
    const Subscription endless =
        proxies.find(server("endless"), [&ofEndless](const QByteArray &proxy) { ofEndless.append(proxy); });
    lookups.begun->acquire();
    std::vector<Subscription> others;
    QTRY_VERIFY((others.push_back(proxies.find(server("other"), note)), found.contains(QByteArray())));
    QCOMPARE(found.size(), found.count(QByteArray()));
    QTRY_COMPARE(ofEndless, QByteArrayList{QByteArray()});

    proxies.reset();
    others.clear();
    found.clear();
    const Subscription next = proxies.find(server("next"), note);
    QTRY_COMPARE(found, QByteArrayList{"http://proxy:1"});
    lookups.mayEnd->release();
    lookups.hasEnded->acquire();
}

void SystemProxiesTest::questionsBehindAStuckLookupAreAnswered()
{
    const SlowLookups lookups;
    QByteArrayList found;
    const auto note = [&found](const QByteArray &proxy) { found.append(proxy); };
    SystemProxies proxies(lookups, {.longestLookup = 100ms});
    const Subscription endless = proxies.find(server("endless"), note);
    lookups.begun->acquire(); // it is stuck before what waits behind it is overdue
    const Subscription behind = proxies.find(server("behind"), note);
    QTRY_COMPARE(found, (QByteArrayList{{}, {}}));
    // While it is stuck, questions do not wait.
    const Subscription atOnce = proxies.find(server("third"), note);
    QCOMPARE(found.size(), 2);
    QCoreApplication::processEvents();
    QCOMPARE(found, (QByteArrayList{{}, {}, {}}));
    lookups.mayEnd->release();
    lookups.hasEnded->acquire();
    // The lookup has ended, so that later questions are looked up again.
    const Subscription later = proxies.find(server("behind"), note);
    QTRY_COMPARE(found.size(), 4);
}

void SystemProxiesTest::knownAnswersHoldWhileAnotherLookupIsStuck()
{
    const auto mayEnd = std::make_shared<QSemaphore>();
    const auto lookup = [mayEnd](const QByteArray &url) -> std::vector<QByteArray> {
        if (url.contains("endless"))
            mayEnd->acquire();
        return {"http://proxy:1"};
    };
    QByteArrayList found;
    const auto note = [&found](const QByteArray &proxy) { found.append(proxy); };
    SystemProxies proxies(lookup, {.longestLookup = 1s});
    const Subscription first = proxies.find(server("known"), note);
    QTRY_COMPARE(found, QByteArrayList{"http://proxy:1"});
    const Subscription endless = proxies.find(server("endless"), note);
    QTRY_COMPARE(found, (QByteArrayList{"http://proxy:1", {}}));
    const Subscription again = proxies.find(server("known"), note);
    QTRY_COMPARE(found, (QByteArrayList{"http://proxy:1", {}, "http://proxy:1"}));
    mayEnd->release();
}

void SystemProxiesTest::aSlowLookupIsNotStuck()
{
    const SlowLookups lookups;
    QByteArrayList found;
    const auto note = [&found](const QByteArray &proxy) { found.append(proxy); };
    SystemProxies proxies(lookups);
    const Subscription slow = proxies.find(server("slow"), note);
    const Subscription behind = proxies.find(server("behind"), note);
    lookups.begun->acquire();
    QCoreApplication::processEvents();
    QVERIFY(found.isEmpty());
    lookups.mayEnd->release();
    QTRY_COMPARE(found, (QByteArrayList{"http://proxy:1", "http://proxy:1"}));
}

void SystemProxiesTest::requestsForAHostShareALookup()
{
    const SlowLookups lookups;
    QByteArrayList found;
    const auto note = [&found](const QByteArray &proxy) { found.append(proxy); };
    SystemProxies proxies(lookups);
    std::vector<Subscription> queries;
    for (int i = 0; i < 3; ++i)
        queries.push_back(proxies.find(server("first"), note));
    for (int i = 0; i < 3; ++i)
        queries.push_back(proxies.find(server("second"), note));
    queries.erase(queries.begin() + 3); // the question stays for the others
    lookups.begun->acquire();
    lookups.mayEnd->release();
    QTRY_COMPARE(found.size(), 5);
    QCOMPARE(*lookups.asked, (QByteArrayList{"https://first.example/", "https://second.example/"}));
}

void SystemProxiesTest::keepsAnswers()
{
    const SlowLookups lookups;
    lookups.mayEnd->release();
    int found = 0;
    SystemProxies proxies(lookups);
    for (int i = 1; i <= 3; ++i) {
        QByteArray answer;
        const Subscription query = proxies.find(server("one"), [&](const QByteArray &proxy) {
            answer = proxy;
            ++found;
        });
        QCOMPARE(found, i - 1);
        QTRY_COMPARE(found, i);
        QCOMPARE(answer, QByteArray("http://proxy:1"));
    }
    QCOMPARE(*lookups.asked, QByteArrayList{"https://one.example/"});
}

void SystemProxiesTest::answersGrowOld()
{
    const SlowLookups lookups;
    lookups.mayEnd->release();
    int found = 0;
    SystemProxies proxies(lookups, {.answerLifetime = 0ms});
    for (int i = 1; i <= 2; ++i) {
        const Subscription query = proxies.find(server("one"), [&](const QByteArray &) { ++found; });
        QTRY_COMPARE(found, i);
    }
    QCOMPARE(lookups.asked->size(), 2);
}

void SystemProxiesTest::resettingForgetsAnswers()
{
    const SlowLookups lookups;
    lookups.mayEnd->release();
    int found = 0;
    SystemProxies proxies(lookups);
    for (int i = 1; i <= 2; ++i) {
        const Subscription query = proxies.find(server("one"), [&](const QByteArray &) { ++found; });
        QTRY_COMPARE(found, i);
        proxies.reset();
    }
    QCOMPARE(lookups.asked->size(), 2);
}

// Its answer is of the network that was left.
void SystemProxiesTest::resettingForgetsTheLookupUnderWay()
{
    const SlowLookups lookups;
    int found = 0;
    const auto note = [&found](const QByteArray &) { ++found; };
    SystemProxies proxies(lookups);
    const Subscription first = proxies.find(server("one"), note);
    lookups.begun->acquire();
    proxies.reset();
    lookups.mayEnd->release();
    QTRY_COMPARE(found, 1);
    const Subscription second = proxies.find(server("one"), note);
    QTRY_COMPARE(found, 2);
    QCOMPARE(lookups.asked->size(), 2);
}

void SystemProxiesTest::droppedQuestionsAreNotLookedUp()
{
    const SlowLookups lookups;
    int found = 0;
    const auto note = [&found](const QByteArray &) { ++found; };
    SystemProxies proxies(lookups);
    const Subscription first = proxies.find(server("first"), note);
    lookups.begun->acquire();
    Subscription dropped = proxies.find(server("dropped"), note);
    const Subscription last = proxies.find(server("last"), note);
    dropped.cancel();
    lookups.mayEnd->release();
    QTRY_COMPARE(found, 2);
    QCOMPARE(*lookups.asked, (QByteArrayList{"https://first.example/", "https://last.example/"}));
}

void SystemProxiesTest::requestsGoThroughTheProxy()
{
    SmallProxy proxy(0);
    qputenv("http_proxy", proxy.address());
    const Result<HttpResponse> result = fetch(QUrl(QStringLiteral("http://shop.invalid/list?page=1")));
    QCOMPARE(result.value().body, QByteArray("by proxy\n"));
    QCOMPARE(proxy.requestLines, QList<QByteArray>{"GET http://shop.invalid/list?page=1 HTTP/1.1"});
}

void SystemProxiesTest::requestsGoThroughATunnel_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QByteArray>("refusal");
    QTest::addColumn<std::optional<UrlErrorCode>>("code");
    const std::optional<UrlErrorCode> none;
    // The dot at the end makes it a name that no rule for this machine knows, but the server's certificate names it.
    QTest::newRow("arrives") << QStringLiteral("localhost.") << QByteArray() << none;
    QTest::newRow("other name") << QStringLiteral("shop.invalid") << QByteArray()
                                << std::optional(UrlErrorCode::serverCertificateUntrusted);
    QTest::newRow("refused") << QStringLiteral("localhost.")
                             << QByteArray("HTTP/1.1 502 No\r\nContent-Length: 0\r\n\r\n")
                             << std::optional(UrlErrorCode::cannotConnectToHost);
    QTest::newRow("password asked")
        << QStringLiteral("localhost.")
        << QByteArray("HTTP/1.1 407 No\r\nProxy-Authenticate: Basic realm=\"x\"\r\nContent-Length: 0\r\n\r\n")
        << std::optional(UrlErrorCode::cannotConnectToHost);
}

void SystemProxiesTest::requestsGoThroughATunnel()
{
    QFETCH(QString, host);
    QFETCH(QByteArray, refusal);
    QFETCH(std::optional<UrlErrorCode>, code);
    LoopbackMarket market(LoopbackMarket::Options{.transport = LoopbackMarket::Transport::tls});
    market.addFile(QStringLiteral("/a"), "the file", "text/plain");
    QUrl url = market.url(MarketEndpoint::files, QStringLiteral("/a"));
    SmallProxy proxy(static_cast<quint16>(url.port()));
    proxy.refusal = refusal;
    qputenv("https_proxy", proxy.address());
    url.setHost(host);
    const Result<HttpResponse> result = fetch(url);
    QCOMPARE(proxy.requestLines.size(), 1);
    QVERIFY(proxy.requestLines.first().startsWith(QByteArray("CONNECT " + host.toLatin1())));
    QCOMPARE(result.has_value(), !code);
    if (code)
        QCOMPARE(std::get<UrlLoadingError>(result.error()).code, *code);
    else
        QCOMPARE(result->body, QByteArray("the file"));
    QCOMPARE(market.requestCount(MarketEndpoint::files), code ? 0 : 1);
}

void SystemProxiesTest::loopbackGoesThroughNoProxy()
{
    SmallProxy proxy(0);
    qputenv("http_proxy", proxy.address());
    LoopbackMarket market;
    market.addFile(QStringLiteral("/a"), "the file", "text/plain");
    QCOMPARE(fetch(market.url(MarketEndpoint::files, QStringLiteral("/a"))).value().body, QByteArray("the file"));
    QVERIFY(proxy.requestLines.isEmpty());
}

void SystemProxiesTest::droppingARequestDuringTheLookup()
{
    SmallProxy proxy(0);
    qputenv("http_proxy", proxy.address());
    NetworkHttpClient client({}, [] { return true; });
    HttpRequest request;
    request.url = QUrl(QStringLiteral("http://shop.invalid/dropped"));
    int calls = 0;
    Subscription dropped = client.send(request, [&](const Result<HttpResponse> &) { ++calls; });
    dropped.cancel();
    request.url = QUrl(QStringLiteral("http://shop.invalid/kept"));
    bool isOver = false;
    const Subscription kept = client.send(request, [&](const Result<HttpResponse> &) { isOver = true; });
    QTRY_VERIFY(isOver);
    QCOMPARE(calls, 0);
    QCOMPARE(proxy.requestLines, QList<QByteArray>{"GET http://shop.invalid/kept HTTP/1.1"});
}

TICKWISE_TEST(SystemProxiesTest)
#include "SystemProxiesTest.moc"
