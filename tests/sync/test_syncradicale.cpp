#include "sync/contactsync.h"
#include "sync/davclient.h"
#include "sync/linkstore.h"

#include "contacts/contactimport.h"
#include "listfile/listfile.h"
#include "support/processes.h"
#include "support/radicale.h"
#include "support/testsupport.h"
#include "table/tablestore.h"

#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QtTest>

using namespace natalix;
using natalix::test::DavProxy;
using natalix::test::Radicale;
using natalix::test::readFileBytes;
using natalix::test::TempDataDir;
using natalix::test::vcard;
using natalix::test::writeFileBytes;

namespace {

struct Result {
    int code = -1; // -1: did not end by itself (killed, or hangs)
    QString out, err;
};

const QString usual =
    "|1 Woche vorher|1 Tag vorher|Am Tage des Geburtstages|1. Geburtstag|jährlich";

// Records "Nummer|Name|Jahr|Monat|Tag", optionally "|reminder 1|…|start|cycle".
std::vector<Record> records(const QStringList& lines) {
    std::vector<Record> out;
    for (const QString& line : lines) {
        const QStringList f = line.split(u'|');
        Record r =
            natalix::test::makeRecord(f[0].toInt(), f[1], f[2].toInt(), f[3].toInt(), f[4].toInt());
        if (f.size() == 10) {
            r.erinnerung = {f[5], f[6], f[7]};
            r.erinnerungsbeginn = f[8];
            r.erinnerungszyklus = f[9];
        }
        out.push_back(r);
    }
    return out;
}

// The program run as a user would, with its own data folder and the server's credentials.
class Program {
public:
    explicit Program(const QString& password = QString::fromLatin1(Radicale::password))
        : m_password(password) {}
    QString data() const { return m_dir.file("daten"); }

    // `through`: started so that this proxy can kill it.
    Result run(const QStringList& args, const QString& now = "2026-01-10T09:00:00",
               const natalix::test::DavProxy* through = nullptr) const {
        natalix::test::RunSetup setup;
        setup.home = m_dir.path();
        setup.env = {{"NATALIX_NOW", now},
                     {"NATALIX_DAV_USER", QString::fromLatin1(Radicale::user)},
                     {"NATALIX_DAV_PASSWORD", m_password}};
        setup.timeoutMs = 60000;
        QStringList all = QStringList{"--datadir", data()} + args;
        if (through) {
            setup.program = "/bin/sh";
            all = through->killableCommand() + all;
        }
        const natalix::test::RunResult r = natalix::test::runNatalix(all, setup);
        return {r.finished ? r.code : -1, QString::fromUtf8(r.out), QString::fromUtf8(r.err)};
    }

    // The list straight in the database, as a loaded list file leaves it (no process of the
    // program runs meanwhile).
    bool load(const QStringList& lines) const {
        const auto store = open();
        return store && store->replaceAll(records(lines));
    }

    // The list as "Nummer Name Jahr-Monat-Tag" lines, in number order.
    QStringList list() const {
        const auto store = open();
        if (!store)
            return {"not readable"};
        std::vector<StoredRow> rows = store->loadAll();
        std::sort(rows.begin(), rows.end(), [](const StoredRow& a, const StoredRow& b) {
            return a.record.nummer < b.record.nummer;
        });
        QStringList out;
        for (const StoredRow& row : rows)
            out << QStringLiteral("%1 %2 %3-%4-%5")
                       .arg(row.record.nummer)
                       .arg(row.record.name)
                       .arg(row.record.jahr)
                       .arg(row.record.monat)
                       .arg(row.record.tag);
        return out;
    }

    std::unique_ptr<TableStore> open() const {
        QString error;
        QDir().mkpath(data());
        return TableStore::open(data() + "/Geburtstage.db",
                                natalix::test::makeRecord(1, "Probe", 1980, 3, 7), &error);
    }

private:
    TempDataDir m_dir;
    QString m_password;
};

ContactSyncOutcome syncInProcess(TableStore& store, const QUrl& url,
                                 const std::function<void(ContactSync&)>& hook = {}) {
    ContactSync sync(store, importRulesReader({}), isSameBirthday);
    sync.client().setCredentials(Radicale::user, Radicale::password);
    sync.client().setTimeout(5000);
    if (hook)
        hook(sync);
    ContactSyncOutcome outcome;
    bool done = false;
    QObject::connect(&sync, &ContactSync::finished, [&](const ContactSyncOutcome& o) {
        outcome = o;
        done = true;
    });
    sync.start(url);
    QDeadlineTimer deadline(30000);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!done)
        outcome.message = "no answer in time";
    return outcome;
}

// With `from` "members": one line per resource, "name UID SUMMARY".
QString dumpCalendar(const Radicale& server, const QString& path,
                     const QString& from = "2026-01-01") {
    QProcess p;
    p.start("/usr/bin/python3",
            {QStringLiteral(NATALIX_TEST_SOURCES "/sync/calendar_dump.py"),
             server.url(path).toString(), Radicale::user, Radicale::password, from, "2029-01-01"});
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(5000);
        return "verifier hangs";
    }
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

} // namespace

// A real server with a misbehaving proxy in front, and where the user's collections live.
struct Peer {
    Radicale* server;
    DavProxy* proxy;
    QString contacts, calendars; // below these, one collection per test row

    // A collection of its own for a test row: its path on the server.
    QString collection(bool calendar, const QString& row) const {
        QString slug = row.toLower();
        slug.replace(QRegularExpression("[^a-z0-9]+"), "-");
        const QString path = (calendar ? calendars : contacts) + slug + u'/';
        const bool made = calendar ? server->makeCalendar(path) : server->makeAddressBook(path);
        return made ? path : QString();
    }
};

class TestSyncRadicale : public QObject {
    Q_OBJECT
    Radicale m_server;
    // Behind proxies, with collections of their own: the discovery tests see only theirs.
    Radicale m_radicale, m_xandikos;
    DavProxy m_radicaleProxy, m_xandikosProxy;

    Peer peer(const QString& name) {
        if (name == u"xandikos")
            return {&m_xandikos, &m_xandikosProxy, "/anna/contacts/", "/anna/calendars/"};
        return {&m_radicale, &m_radicaleProxy, "/anna/", "/anna/"};
    }

private slots:
    void initTestCase() {
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        QVERIFY2(m_radicale.start(), qPrintable(m_radicale.error()));
        QVERIFY2(m_xandikos.startXandikos(), qPrintable(m_xandikos.error()));
        QVERIFY(m_radicaleProxy.start(m_radicale.url()));
        QVERIFY(m_xandikosProxy.start(m_xandikos.url()));
    }

    // Whatever a server answers short of "this contact is gone", no record goes; an address
    // book that empties goes only on the user's word. Each row: six linked contacts and one
    // record of the user's own, a change on the server, the answer of the proxy, the run's
    // status and words, the list after it, and the list after a later ordinary run.
    void misbehavingServer_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("change"); // on the server, between the first sync and this
        QTest::addColumn<QByteArray>("rules");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("list");  // empty: unchanged
        QTest::addColumn<QStringList>("later"); // after a run without faults; empty: no run
        const QStringList all{"1 Otto Eigen 1960-5-5",   "2 Kontakt Null 1990-1-1",
                              "3 Kontakt Eins 1990-1-2", "4 Kontakt Zwei 1990-1-3",
                              "5 Kontakt Drei 1990-1-4", "6 Kontakt Vier 1990-1-5",
                              "7 Kontakt Fuenf 1990-1-6"};
        QStringList renamed = all;
        for (int i = 1; i < renamed.size(); ++i)
            renamed[i].replace("Kontakt", "Neu");
        const QString held = "würde %1 von %2 verknüpften Einträgen aus der Liste entfernen. Das "
                             "muss bestätigt werden. Die Liste bleibt unverändert.\nSind die "
                             "Kontakte wirklich gelöscht, bestätigen Sie mit: natalix "
                             "--sync-contacts ";
        const QString undelivered = "hat 6 von 6 angefragten Kontakten nicht geliefert. Die Liste "
                                    "bleibt unverändert.";
        QTest::newRow("multiget answered by an empty 207")
            << "radicale"
            << "rename all"
            << QByteArray(R"([{"method": "REPORT", "contains": "addressbook-multiget",
                               "do": "empty-207"}])")
            << QStringList() << 1 << undelivered << QStringList() << renamed;
        QTest::newRow("multiget without address data")
            << "xandikos"
            << "rename all"
            << QByteArray(R"([{"method": "REPORT", "contains": "addressbook-multiget",
                               "do": "strip", "element": "address-data"}])")
            << QStringList() << 1 << undelivered << QStringList() << renamed;
        QTest::newRow("reply to the multiget lost")
            << "radicale"
            << "rename all"
            << QByteArray(R"([{"method": "REPORT", "contains": "addressbook-multiget",
                               "do": "lose-reply"}])")
            << QStringList() << 1 << "Die Liste bleibt unverändert." << QStringList() << renamed;
        QTest::newRow("every contact deleted")
            << "radicale"
            << "delete 6" << QByteArray("[]") << QStringList() << 1 << held.arg(6).arg(6)
            << QStringList() << QStringList();
        QTest::newRow("every contact deleted, removals confirmed")
            << "radicale"
            << "delete 6" << QByteArray("[]") << QStringList{"--allow-removals"} << 0
            << "6 entfernt" << QStringList{all[0]} << QStringList{all[0]};
        QTest::newRow("address book deleted and made anew")
            << "xandikos"
            << "recreate" << QByteArray("[]") << QStringList() << 1 << held.arg(6).arg(6)
            << QStringList() << QStringList();
        QTest::newRow("four of six deleted")
            << "radicale"
            << "delete 4" << QByteArray("[]") << QStringList() << 1 << held.arg(4).arg(6)
            << QStringList() << QStringList();
        QTest::newRow("two of six deleted")
            << "xandikos"
            << "delete 2" << QByteArray("[]") << QStringList() << 0 << "2 entfernt"
            << (QStringList{all[0]} + all.mid(3)) << QStringList();
        for (const char* server : {"radicale", "xandikos"})
            QTest::newRow(qPrintable(QStringLiteral("stale sync token, %1").arg(server)))
                << server << "stale token" << QByteArray("[]") << QStringList() << 0
                << "0 Geburtstage übernommen, 1 geändert, 0 entfernt"
                << (QStringList{all[0], "2 Neu Null 1990-1-1"} + all.mid(2)) << QStringList();
    }

    void misbehavingServer() {
        QFETCH(QString, server);
        QFETCH(QString, change);
        QFETCH(QByteArray, rules);
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(QStringList, list);
        QFETCH(QStringList, later);
        const Peer p = peer(server);
        const QString k = p.collection(false, QTest::currentDataTag());
        QVERIFY(!k.isEmpty());
        const QStringList names{"Null", "Eins", "Zwei", "Drei", "Vier", "Fuenf"};
        for (int i = 0; i < names.size(); ++i)
            QVERIFY(p.server->putVCard(k + QString::number(i) + ".vcf",
                                       vcard(QString::number(i), "Kontakt " + names[i],
                                             QStringLiteral("1990-01-0%1").arg(i + 1))) < 300);
        Program program;
        QVERIFY(program.load({"1|Otto Eigen|1960|5|5"}));
        const QString url = p.proxy->url(k).toString();
        QVERIFY(p.proxy->setRules("[]"));
        const Result first = program.run({"--sync-contacts", url});
        QVERIFY2(first.code == 0, qPrintable(first.err));
        const QStringList before = program.list();
        QCOMPARE(before.size(), 7);

        if (change == u"rename all" || change == u"stale token") {
            for (int i = 0; i < (change == u"stale token" ? 1 : 6); ++i)
                QVERIFY(p.server->putVCard(k + QString::number(i) + ".vcf",
                                           vcard(QString::number(i), "Neu " + names[i],
                                                 QStringLiteral("1990-01-0%1").arg(i + 1))) < 300);
        } else if (change.startsWith(u"delete ")) {
            for (int i = 0; i < change.section(u' ', 1).toInt(); ++i)
                QVERIFY(p.server->remove(k + QString::number(i) + ".vcf") < 300);
        } else if (change == u"recreate") {
            QVERIFY(p.server->remove(k) < 300);
            QVERIFY(p.server->makeAddressBook(k));
        }
        if (change == u"stale token") {
            const auto store = program.open();
            QVERIFY(store &&
                    DavLinkStore(*store).setSyncToken(url, "http://example.org/ns/sync/1"));
        }

        QVERIFY(p.proxy->setRules(rules));
        const Result r = program.run(QStringList{"--sync-contacts", url} + args);
        QVERIFY2(r.code == code, qPrintable(QString::number(r.code) + ": " + r.out + r.err));
        QVERIFY2((r.out + r.err).contains(message), qPrintable(r.out + r.err));
        QVERIFY(!(r.out + r.err).contains(Radicale::password));
        QCOMPARE(program.list(), list.isEmpty() ? before : list);
        if (!later.isEmpty()) {
            QVERIFY(p.proxy->setRules("[]"));
            QCOMPARE(program.run(QStringList{"--sync-contacts", url} + args).code, 0);
            QCOMPARE(program.list(), later);
        }
    }

    // However a publication breaks off (the program killed before or after the n-th request
    // reached the server, or the server's reply lost), the next run ends with status 0 and
    // the calendar holds exactly one event per record, as it is now. Rounds on one calendar,
    // the list switching between two states: PROPFIND, PUT natalix-1 (renamed), PUT of a new
    // event, DELETE of a removed one.
    void calendarConverges_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QStringList>("faults");
        QStringList radicale;
        for (int n = 2; n <= 4; ++n)
            for (const char* how : {"kill-before", "kill-after", "lose-reply"})
                radicale << QStringLiteral(R"([{"nth": %1, "do": "%2"}])").arg(n).arg(how);
        QTest::newRow("radicale") << "radicale" << radicale;
        QTest::newRow("xandikos") << "xandikos"
                                  << QStringList{R"([{"nth": 2, "do": "lose-reply"}])",
                                                 R"([{"nth": 3, "do": "kill-after"}])"};
    }

    void calendarConverges() {
        QFETCH(QString, server);
        QFETCH(QStringList, faults);
        const Peer p = peer(server);
        const QString k = p.collection(true, QTest::currentDataTag());
        QVERIFY(!k.isEmpty());
        const QString url = p.proxy->url(k).toString();
        const QStringList lists[2] = {
            {"1|Anna Beispiel|1980|3|7", "2|Bert Brot|1990|1|1", "3|Cora Dach|1970|7|7"},
            {"1|Anna Muster|1980|3|7", "3|Cora Dach|1970|7|7", "4|Dora Eis|2000|2|29"}};
        const QString events[2] = {"natalix-1.ics natalix-1 Anna Beispiel (*1980)\n"
                                   "natalix-2.ics natalix-2 Bert Brot (*1990)\n"
                                   "natalix-3.ics natalix-3 Cora Dach (*1970)",
                                   "natalix-1.ics natalix-1 Anna Muster (*1980)\n"
                                   "natalix-3.ics natalix-3 Cora Dach (*1970)\n"
                                   "natalix-4.ics natalix-4 Dora Eis (*2000)"};
        Program program;
        QVERIFY(program.load(lists[0]));
        QVERIFY(p.proxy->setRules("[]"));
        QCOMPARE(program.run({"--sync-calendar", url}).code, 0);
        int now = 0;
        for (const QString& fault : faults) {
            now = 1 - now;
            QVERIFY(program.load(lists[now]));
            QVERIFY(p.proxy->setRules(fault.toUtf8()));
            const Result broken = program.run({"--sync-calendar", url}, {}, p.proxy);
            QVERIFY2(broken.code != 0, qPrintable(fault + ": " + broken.out));
            QVERIFY(p.proxy->setRules("[]"));
            const Result settled = program.run({"--sync-calendar", url});
            QVERIFY2(settled.code == 0, qPrintable(fault + ": " + settled.err));
            QCOMPARE(dumpCalendar(*p.server, k, "members"), events[now]);
        }
        const Result again = program.run({"--sync-calendar", url});
        QCOMPARE(again.out,
                 "Kalender " + url + ": 0 neu, 0 geändert, 0 gelöscht, 3 unverändert.\n");
    }

    // The calendar's own answers: an event edited or deleted there is put back and counted; a
    // refusal inside a 207 is a failure with the server's words; an event the program never
    // wrote is left alone and named.
    void calendarAnswers_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QByteArray>("rules");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QString two = "0 neu, 0 geändert, 0 gelöscht, 1 unverändert";
        for (const char* server : {"radicale", "xandikos"}) {
            const QString s = QString::fromLatin1(server);
            QTest::newRow(qPrintable(s + ", event edited in the calendar"))
                << s << "edit" << QByteArray("[]") << 0
                << two + ", 1 im Kalender geänderter Termin überschrieben.\n";
            QTest::newRow(qPrintable(s + ", event deleted in the calendar"))
                << s << "delete" << QByteArray("[]") << 0
                << two + ", 1 im Kalender geänderter Termin überschrieben.\n";
        }
        QTest::newRow("xandikos, UID taken by an imported event")
            << "xandikos"
            << "import" << QByteArray("[]") << 1
            << "Der Server lehnt den Termin natalix-3.ics ab: 412 Precondition Failed "
               "(no-uid-conflict). Vielleicht steht ein Termin mit derselben UID schon im "
               "Kalender, etwa aus einer importierten Kalenderdatei.";
        QTest::newRow("refusal inside a 207")
            << "radicale"
            << "new" << QByteArray(R"([{"method": "PUT", "do": "answer",
               "status": 207, "headers": {"Content-Type": "application/xml"},
               "body": "<multistatus xmlns='DAV:'><response><href>/x</href><status>HTTP/1.1 403 Forbidden</status><error><need-privileges/></error></response></multistatus>"}])")
            << 1
            << "Der Server lehnt den Termin natalix-3.ics ab: 403 Forbidden (need-privileges).";
    }

    void calendarAnswers() {
        QFETCH(QString, server);
        QFETCH(QString, change);
        QFETCH(QByteArray, rules);
        QFETCH(int, code);
        QFETCH(QString, message);
        const Peer p = peer(server);
        const QString k = p.collection(true, QTest::currentDataTag());
        QVERIFY(!k.isEmpty());
        const QString url = p.proxy->url(k).toString();
        Program program;
        QVERIFY(program.load({"1|Anna Beispiel|1980|3|7", "2|Bert Brot|1990|1|1"}));
        QVERIFY(p.proxy->setRules("[]"));
        QCOMPARE(program.run({"--sync-calendar", url}).code, 0);
        const QString published = dumpCalendar(*p.server, k, "members");
        const QByteArray other = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Hand//DE\r\n"
                                 "BEGIN:VEVENT\r\nUID:natalix-%1\r\nDTSTAMP:20260101T000000Z\r\n"
                                 "DTSTART;VALUE=DATE:20260606\r\nSUMMARY:Von Hand\r\n"
                                 "END:VEVENT\r\nEND:VCALENDAR\r\n";
        if (change == u"edit")
            QVERIFY(p.server->curl("PUT", k + "natalix-1.ics", QByteArray(other).replace("%1", "1"),
                                   "text/calendar") < 300);
        else if (change == u"delete")
            QVERIFY(p.server->remove(k + "natalix-1.ics") < 300);
        else if (change == u"import")
            QVERIFY(p.server->curl("PUT", k + "eingelesen.ics",
                                   QByteArray(other).replace("%1", "3"), "text/calendar") < 300);
        if (change == u"import" || change == u"new")
            QVERIFY(program.load(
                {"1|Anna Beispiel|1980|3|7", "2|Bert Brot|1990|1|1", "3|Cora Dach|1970|7|7"}));

        QVERIFY(p.proxy->setRules(rules));
        const Result r = program.run({"--sync-calendar", url});
        QVERIFY2(r.code == code, qPrintable(r.out + r.err));
        QVERIFY2((r.out + r.err).contains(message), qPrintable(r.out + r.err));
        if (change == u"edit" || change == u"delete")
            QCOMPARE(dumpCalendar(*p.server, k, "members"), published);
        else
            QVERIFY(dumpCalendar(*p.server, k, "members").contains(published));
    }

    void contactsFollowTheAddressBook() {
        QVERIFY(m_server.makeAddressBook("/anna/kontakte/"));
        Program program;
        // The user's own list: Anna is also in the address book, Otto only here.
        QVERIFY(
            program.load({"1|Anna Beispiel|1980|3|7" + usual, "2|Otto Eigen|1960|5|5" + usual}));
        // Anna gets her first reminder on 28 February 2026, before anything is synced.
        QCOMPARE(program.run({"--scan"}, "2026-02-28T08:00:00").out,
                 "Anna Beispiel wird am 7.3.2026 46 Jahre alt ...\n");

        struct Step {
            const char* what;
            std::function<bool()> change; // on the server, with curl
            QStringList list;
            QString scanOn; // then a scan on this day prints exactly `scan`
            QString scan;
            QStringList args = {};
        };
        const QString k = "/anna/kontakte/";
        const Radicale& s = m_server;
        const std::vector<Step> steps{
            {"first run links Anna and adds the others",
             [&] {
                 return s.putVCard(k + "a.vcf", vcard("a", "Anna Beispiel", "1980-03-07")) == 201 &&
                        s.putVCard(k + "b.vcf", vcard("b", "Bernd Brot", "--0601")) == 201 &&
                        s.putVCard(k + "c.vcf", vcard("c", "Carla Cello", "")) == 201;
             },
             {"1 Anna Beispiel 1980-3-7", "2 Otto Eigen 1960-5-5", "3 Bernd Brot 0-6-1"},
             "2026-02-28T09:00:00",
             ""},
            {"renamed: markers stay, no second reminder",
             [&] {
                 return s.putVCard(k + "a.vcf", vcard("a", "Anna Muster", "1980-03-07")) == 201 ||
                        s.putVCard(k + "a.vcf", vcard("a", "Anna Muster", "1980-03-07")) == 204;
             },
             {"1 Anna Muster 1980-3-7", "2 Otto Eigen 1960-5-5", "3 Bernd Brot 0-6-1"},
             "2026-02-28T10:00:00",
             ""},
            {"new date: markers cleared, reminded again",
             [&] {
                 const int st = s.putVCard(k + "a.vcf", vcard("a", "Anna Muster", "1980-03-06"));
                 return st == 201 || st == 204;
             },
             {"1 Anna Muster 1980-3-6", "2 Otto Eigen 1960-5-5", "3 Bernd Brot 0-6-1"},
             "2026-02-28T11:00:00",
             "Anna Muster wird am 6.3.2026 46 Jahre alt ...\n"},
            {"deleted contact, new birthday on a known one, a new contact",
             [&] {
                 const int st = s.putVCard(k + "c.vcf", vcard("c", "Carla Cello", "2001-12-24"));
                 return s.remove(k + "b.vcf") == 200 && (st == 201 || st == 204) &&
                        s.putVCard(k + "d.vcf", vcard("d", "Dora Dach", "1999-01-31")) == 201;
             },
             {"1 Anna Muster 1980-3-6", "2 Otto Eigen 1960-5-5", "4 Carla Cello 2001-12-24",
              "5 Dora Dach 1999-1-31"},
             "",
             ""},
            {"birthday removed on the server",
             [&] {
                 const int st = s.putVCard(k + "d.vcf", vcard("d", "Dora Dach", ""));
                 return st == 201 || st == 204;
             },
             {"1 Anna Muster 1980-3-6", "2 Otto Eigen 1960-5-5", "4 Carla Cello 2001-12-24"},
             "",
             ""},
            {"everything deleted: Otto, the user's own, stays",
             [&] {
                 return s.remove(k + "a.vcf") == 200 && s.remove(k + "c.vcf") == 200 &&
                        s.remove(k + "d.vcf") == 200;
             },
             {"2 Otto Eigen 1960-5-5"},
             "",
             "",
             {"--allow-removals"}},
        };
        for (const Step& step : steps) {
            QVERIFY2(step.change(), step.what);
            // The server root: discovery finds the address book.
            const Result r = program.run(
                QStringList{"--sync-contacts", m_server.url("/").toString()} + step.args);
            QVERIFY2(r.code == 0 && r.err.isEmpty(), qPrintable(step.what + (": " + r.err)));
            QVERIFY2(r.out.startsWith("Adressbuch " + m_server.url(k).toString() + ": "),
                     qPrintable(r.out));
            QCOMPARE(program.list(), step.list);
            if (!step.scanOn.isEmpty())
                QCOMPARE(program.run({"--scan"}, step.scanOn).out, step.scan);
        }
    }

    void severalAddressBooksAreNamed() {
        QVERIFY(m_server.makeAddressBook("/anna/x-zweites/"));
        QVERIFY(m_server.makeAddressBook("/anna/a-erstes/"));
        Program program;
        const Result r = program.run({"--sync-contacts", m_server.url("/").toString()});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.startsWith("Adressbuch " + m_server.url("/anna/a-erstes/").toString()),
                 qPrintable(r.out));
        QVERIFY2(r.out.contains("\nWeitere Adressbücher, nicht abgeglichen: " +
                                m_server.url("/anna/kontakte/").toString() + ", " +
                                m_server.url("/anna/x-zweites/").toString()),
                 qPrintable(r.out));
    }

    void nothingChangedTransfersNoVCard() {
        const QString k = "/anna/inkrementell/";
        QVERIFY(m_server.makeAddressBook(k));
        for (int i = 0; i < 20; ++i)
            QCOMPARE(m_server.putVCard(
                         k + QString::number(i) + ".vcf",
                         vcard(QString::number(i), "Person " + QString::number(i),
                               QStringLiteral("1990-01-%1").arg(i + 1, 2, 10, QChar('0')))),
                     201);
        TempDataDir dir;
        QString error;
        auto store = TableStore::open(dir.file("Geburtstage.db"),
                                      natalix::test::makeRecord(1, "Probe", 1980, 3, 7), &error);
        QVERIFY(store);
        struct Round {
            const char* what;
            std::function<void()> before;
            int fetched, added, updated, removed;
            int maxRequests;
            qint64 maxBytes; // twenty vCards as XML are about 11 kB
        };
        const std::vector<Round> rounds{
            {"first sync", [] {}, 20, 20, 0, 0, 5, 20000},
            {"nothing changed", [] {}, 0, 0, 0, 0, 3, 2000},
            {"one changed",
             [&] { m_server.putVCard(k + "3.vcf", vcard("3", "Person Drei", "1990-01-04")); }, 1, 0,
             1, 0, 4, 3000},
            {"one deleted", [&] { m_server.remove(k + "4.vcf"); }, 0, 0, 0, 1, 3, 2000},
            // A token the server no longer knows: the full listing, and still no vCard.
            {"stale token",
             [&] {
                 DavLinkStore(*store).setSyncToken(m_server.url(k).toString(),
                                                   "http://radicale.org/ns/sync/0000");
             },
             0, 0, 0, 0, 4, 8000},
            {"nothing changed after the stale token", [] {}, 0, 0, 0, 0, 3, 2000},
        };
        for (const Round& round : rounds) {
            round.before();
            const ContactSyncOutcome o = syncInProcess(*store, m_server.url(k));
            QVERIFY2(o.ok, qPrintable(o.message));
            QCOMPARE(o.fetched, round.fetched);
            QCOMPARE(o.added, round.added);
            QCOMPARE(o.updated, round.updated);
            QCOMPARE(o.removed, round.removed);
            QVERIFY2(o.requests <= round.maxRequests,
                     qPrintable(QStringLiteral("%1: %2 requests").arg(round.what).arg(o.requests)));
            // Twenty vCards are about 2.5 kB as XML; a round without one stays well below.
            QVERIFY2(o.bytes <= round.maxBytes,
                     qPrintable(QStringLiteral("%1: %2 bytes").arg(round.what).arg(o.bytes)));
        }
        QCOMPARE(store->loadAll().size(), size_t(20));
    }

    void failuresLeaveTheList_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password")
            << "password"
            << "hat die Anmeldung abgelehnt (401). Benutzername und Passwort prüfen";
        QTest::newRow("nobody listens") << "closed"
                                        << "ist nicht erreichbar (Verbindung abgelehnt).";
        QTest::newRow("untrusted certificate")
            << "tls"
            << "Die verschlüsselte Verbindung zu 127.0.0.1 ist gescheitert; das "
               "Zertifikat des Servers wurde nicht anerkannt (";
        QTest::newRow("not a DAV address") << "nodav"
                                           << "\"ftp://127.0.0.1/\" ist keine http- oder "
                                              "https-Adresse.";
        QTest::newRow("user and password in the address")
            << "credentials"
            << "enthält einen Benutzernamen oder ein Passwort; beides gehört nicht in die "
               "Adresse.";
    }

    void failuresLeaveTheList() {
        QFETCH(QString, how);
        QFETCH(QString, message);
        const QString k = "/anna/fehler/";
        m_server.makeAddressBook(k);
        QVERIFY(m_server.putVCard(k + "n.vcf", vcard("n", "Neu Hinzu", "1990-02-02")) >= 200);
        Program program(how == "password" ? "falsch" : Radicale::password);
        QVERIFY(program.load({"1|Anna Beispiel|1980|3|7" + usual}));
        const QByteArray before = readFileBytes(program.data() + "/Geburtstage.db");
        Radicale tls;
        QUrl url = m_server.url(k);
        if (how == "tls") {
            QVERIFY2(tls.start(true), qPrintable(tls.error()));
            url = tls.url(k);
        } else if (how == "closed") {
            Radicale stopped;
            QVERIFY(stopped.start());
            url = stopped.url(k);
        } else if (how == "nodav") {
            url = QUrl("ftp://anna:geheim@127.0.0.1/");
        } else if (how == "credentials") {
            url.setUserInfo("anna:geheim");
        }
        const Result r = program.run({"--sync-contacts", url.toString()});
        QVERIFY2(r.code == 1, qPrintable(QString::number(r.code) + ": " + r.err));
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        if (how == "nodav" || how == "credentials")
            QVERIFY2(!r.err.contains(Radicale::password), qPrintable(r.err));
        else
            QVERIFY2(r.err.endsWith(" Die Liste bleibt unverändert.\n"), qPrintable(r.err));
        QCOMPARE(readFileBytes(program.data() + "/Geburtstage.db"), before);
    }

    void serverGoneAfterDiscovery() {
        Radicale doomed;
        QVERIFY2(doomed.start(), qPrintable(doomed.error()));
        QVERIFY(doomed.makeAddressBook("/anna/buch/"));
        QCOMPARE(doomed.putVCard("/anna/buch/x.vcf", vcard("x", "Xaver Zeh", "1970-07-07")), 201);
        TempDataDir dir;
        QString error;
        auto store = TableStore::open(dir.file("Geburtstage.db"),
                                      natalix::test::makeRecord(1, "Probe", 1980, 3, 7), &error);
        QVERIFY(store);
        const ContactSyncOutcome o = syncInProcess(*store, doomed.url("/"), [&](ContactSync& sync) {
            QObject::connect(&sync, &ContactSync::discovered, [&] { doomed.kill(); });
        });
        QVERIFY(!o.ok);
        QCOMPARE(o.book, doomed.url("/anna/buch/"));
        QVERIFY2(o.message.startsWith("Der Server 127.0.0.1 ist nicht erreichbar (") &&
                     o.message.endsWith(" Die Liste bleibt unverändert."),
                 qPrintable(o.message));
        const std::vector<StoredRow> rows = store->loadAll();
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(rows.front().record.name, QString("Probe"));
    }

    void refusedWhileTheWindowRuns() {
        Program program;
        QVERIFY(program.load({"1|Anna Beispiel|1980|3|7" + usual}));
        QLockFile lock(program.data() + "/natalix.lock");
        QVERIFY(lock.tryLock(0));
        for (const char* mode : {"--sync-contacts", "--sync-calendar"}) {
            const Result r = program.run({mode, m_server.url("/").toString()});
            QCOMPARE(r.code, 2);
            QVERIFY2(r.err.startsWith("Natalix läuft bereits mit diesem Datenordner. Ein Abgleich "
                                      "mit dem"),
                     qPrintable(r.err));
        }
    }

    void calendarHoldsTheBirthdays() {
        const QString k = "/anna/kalender/";
        QVERIFY(m_server.makeCalendar(k));
        const QByteArray foreign = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Hand//DE\r\n"
                                   "BEGIN:VEVENT\r\nUID:zahnarzt-1\r\nDTSTAMP:20260101T000000Z\r\n"
                                   "DTSTART;VALUE=DATE:20260505\r\nSUMMARY:Zahnarzt\r\n"
                                   "END:VEVENT\r\nEND:VCALENDAR\r\n";
        QCOMPARE(m_server.curl("PUT", k + "zahnarzt.ics", foreign, "text/calendar"), 201);
        QByteArray stored; // as the server keeps it
        QCOMPARE(m_server.curl("GET", k + "zahnarzt.ics", {}, {}, &stored), 200);
        Program program;
        const QStringList list{
            "1|Anna Beispiel|1980|3|7" + usual,
            "2|Lea Schalt|2000|2|29|Am Tage des Geburtstages|Keine Erinnerung|Keine "
            "Erinnerung|1. Geburtstag|jährlich",
            "3|Zora Zyklus|1968|7|15|1 Woche vorher|Keine Erinnerung|Keine Erinnerung|10. "
            "Geburtstag|alle 10 Jahre",
            "4|Ohne Jahr|0|12|24|1 Tag vorher|Keine Erinnerung|Keine Erinnerung|1. "
            "Geburtstag|jährlich"};
        QVERIFY(program.load(list));
        struct Step {
            const char* what;
            QStringList list; // empty: unchanged
            QString summary;
            QString calendar; // occurrences in 2026 to 2028, with the alarm days
        };
        const QString zahnarzt = "zahnarzt-1 2026-05-05 Zahnarzt |\n";
        const std::vector<Step> steps{
            {"first publication",
             {},
             "4 neu, 0 geändert, 0 gelöscht, 0 unverändert.",
             "natalix-1 2026-03-07 Anna Beispiel (*1980) | 2026-02-28,2026-03-06,2026-03-07\n"
             "natalix-1 2027-03-07 Anna Beispiel (*1980) | 2027-02-28,2027-03-06,2027-03-07\n"
             "natalix-1 2028-03-07 Anna Beispiel (*1980) | 2028-02-29,2028-03-06,2028-03-07\n"
             "natalix-2 2026-03-01 Lea Schalt (*2000) | 2026-03-01\n"
             "natalix-2 2027-03-01 Lea Schalt (*2000) | 2027-03-01\n"
             "natalix-2 2028-02-29 Lea Schalt (*2000) | 2028-02-29\n"
             "natalix-3 2028-07-15 Zora Zyklus (*1968) | 2028-07-08\n"
             "natalix-4 2026-12-24 Ohne Jahr | 2026-12-23\n"
             "natalix-4 2027-12-24 Ohne Jahr | 2027-12-23\n"
             "natalix-4 2028-12-24 Ohne Jahr | 2028-12-23\n" +
                 zahnarzt},
            {"nothing changed", {}, "0 neu, 0 geändert, 0 gelöscht, 4 unverändert.", ""},
            {"one renamed, one removed",
             {"1|Anna Muster|1980|3|7" + usual, list[2], list[3]},
             "0 neu, 1 geändert, 1 gelöscht, 2 unverändert.",
             "natalix-1 2026-03-07 Anna Muster (*1980) | 2026-02-28,2026-03-06,2026-03-07\n"
             "natalix-1 2027-03-07 Anna Muster (*1980) | 2027-02-28,2027-03-06,2027-03-07\n"
             "natalix-1 2028-03-07 Anna Muster (*1980) | 2028-02-29,2028-03-06,2028-03-07\n"
             "natalix-3 2028-07-15 Zora Zyklus (*1968) | 2028-07-08\n"
             "natalix-4 2026-12-24 Ohne Jahr | 2026-12-23\n"
             "natalix-4 2027-12-24 Ohne Jahr | 2027-12-23\n"
             "natalix-4 2028-12-24 Ohne Jahr | 2028-12-23\n" +
                 zahnarzt},
        };
        QString last;
        for (const Step& step : steps) {
            if (!step.list.isEmpty())
                QVERIFY(program.load(step.list));
            const Result r = program.run({"--sync-calendar", m_server.url(k).toString()});
            QVERIFY2(r.code == 0, qPrintable(step.what + (": " + r.err)));
            QCOMPARE(r.out, "Kalender " + m_server.url(k).toString() + ": " + step.summary + "\n");
            const QString now = dumpCalendar(m_server, k);
            QCOMPARE(now + "\n", step.calendar.isEmpty() ? last + "\n" : step.calendar);
            last = now;
        }
        QByteArray still;
        QCOMPARE(m_server.curl("GET", k + "zahnarzt.ics", {}, {}, &still), 200);
        QCOMPARE(still, stored);
    }

    void foreignEventWithOurNameIsLeftAlone() {
        const QString k = "/anna/besetzt/";
        QVERIFY(m_server.makeCalendar(k));
        const QByteArray foreign = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Hand//DE\r\n"
                                   "BEGIN:VEVENT\r\nUID:von-hand\r\nDTSTAMP:20260101T000000Z\r\n"
                                   "DTSTART;VALUE=DATE:20260606\r\nSUMMARY:Eigener Termin\r\n"
                                   "END:VEVENT\r\nEND:VCALENDAR\r\n";
        QCOMPARE(m_server.curl("PUT", k + "natalix-1.ics", foreign, "text/calendar"), 201);
        QByteArray stored;
        QCOMPARE(m_server.curl("GET", k + "natalix-1.ics", {}, {}, &stored), 200);
        Program program;
        QVERIFY(program.load({"1|Anna Beispiel|1980|3|7" + usual, "2|Bert|1990|1|1" + usual}));
        const Result r = program.run({"--sync-calendar", m_server.url(k).toString()});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err, "Kalender " + m_server.url(k).toString() +
                            ": 1 neu, 0 geändert, 0 gelöscht, 0 unverändert.\nNicht geschrieben, "
                            "weil im Kalender schon ein Termin dieses Namens steht, den Natalix "
                            "nicht angelegt hat (vielleicht aus einer importierten "
                            "Kalenderdatei): natalix-1.ics\n");
        QByteArray still;
        QCOMPARE(m_server.curl("GET", k + "natalix-1.ics", {}, {}, &still), 200);
        QCOMPARE(still, stored);
    }

    void calendarUrlMustBeACalendar() {
        Program program;
        const Result r =
            program.run({"--sync-calendar", m_server.url("/anna/kontakte/").toString()});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err, "Unter " + m_server.url("/anna/kontakte/").toString() +
                            " liegt kein CalDAV-Kalender.\nBis dahin: Kalender " +
                            m_server.url("/anna/kontakte/").toString() +
                            ": 0 neu, 0 geändert, 0 gelöscht, 0 unverändert.\n");
    }
};

QTEST_GUILESS_MAIN(TestSyncRadicale)
#include "test_syncradicale.moc"
