#include "base/basefile.h"
#include "base/define.h"
#include "base/storedvalue.h"
#include "base/util.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

class TestUtil : public QObject
{
    Q_OBJECT

    static void write(const QString &path)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("x"), 1);
    }

    struct Case {
        const char *text;
        QList<const char *> found;
    };

    static QStringList allMatches(const QRegularExpression &expression, const QString &text)
    {
        QStringList found;
        for (auto it = expression.globalMatch(text); it.hasNext();)
            found.append(it.next().captured(0));
        return found;
    }

    static void check(const QRegularExpression &expression, const QList<Case> &cases)
    {
        QVERIFY2(expression.isValid(), qUtf8Printable(expression.errorString()));
        for (const Case &row : cases) {
            QStringList expected;
            for (const char *match : row.found)
                expected.append(QString::fromUtf8(match));
            const QStringList found = allMatches(expression, QString::fromUtf8(row.text));
            const QString report = u"%1\n   found: %2\nexpected: %3"_s.arg(
                QString::fromUtf8(row.text), found.join(u" | "_s), expected.join(u" | "_s));
            QVERIFY2(found == expected, qUtf8Printable(report));
        }
    }

private Q_SLOTS:
    void emojiGames()
    {
        for (const QString &game : {u"🎲"_s, u"🎯"_s, u"🏀"_s, u"⚽"_s, u"⚽\ufe0f"_s, u"🎳"_s, u"🎰"_s})
            QVERIFY2(Util::isEmojiGame(game), qUtf8Printable(game));
        for (const QString &other : {u""_s, u"\ufe0f"_s, u"🎲🎲"_s, u"🎲 "_s, u"✊"_s, u"⚾"_s, u"a"_s})
            QVERIFY2(!Util::isEmojiGame(other), qUtf8Printable(other));
    }

    // A map from another device holds its numbers in any type.
    void storedNumbers()
    {
        using Limits = std::numeric_limits<qint64>;
        const QList<std::pair<QVariant, qint64>> numbers{
            {true, 1},
            {u"12"_s, 12},
            {u"1.5"_s, 0},
            {1.9, 1},
            {-1.9f, -1},
            {std::numeric_limits<double>::quiet_NaN(), 0},
            {0x1p63, Limits::max()},
            {1e300, Limits::max()},
            {-1e300, Limits::min()},
            {std::numeric_limits<quint64>::max(), Limits::max()},
            {QVariant::fromValue(std::numeric_limits<unsigned long>::max()),
             sizeof(long) == 8 ? Limits::max() : qint64(std::numeric_limits<quint32>::max())},
            {QVariantList{1}, 0},
            {QVariant(), 0},
        };
        for (const auto &[stored, number] : numbers) {
            QCOMPARE(StoredValue::toInt64(stored), number);
            QCOMPARE(StoredValue::toInt32(stored),
                     qint32(std::clamp<qint64>(number, std::numeric_limits<qint32>::min(),
                                               std::numeric_limits<qint32>::max())));
        }
    }

    void textsFromUtf8()
    {
        const QString mark(QChar(0xfeff));
        for (const QString &text :
             {u""_s, u"a"_s, mark, mark + mark, mark + u"Grüße 🎉"_s, u"a"_s + mark})
            QCOMPARE(Util::fromUtf8(text.toUtf8()), text);
        // Damaged bytes are replaced, with and without a mark before them.
        QCOMPARE(Util::fromUtf8("a\xF0\x9F"), QString::fromUtf8("a\xF0\x9F"));
        QCOMPARE(Util::fromUtf8("\xEF\xBB\xBF\xF0\x9F"), mark + QString::fromUtf8("\xF0\x9F"));
    }

    void directories()
    {
        const QString data = Util::defaultCacheDataDir();
        QVERIFY(data.endsWith(Util::separator()) && !data.endsWith(u"//"));
        QVERIFY(!QDir(data).exists());
        QVERIFY(Util::mkpath(data) && Util::mkpath(data));
        QVERIFY(QDir(data).exists());

        const QTemporaryDir dir;
        write(dir.filePath(u"file"_s));
        for (const QString &path :
             {dir.filePath(u"file/x"_s), dir.filePath(u"file"_s), QString()}) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Cannot make directory"_s));
            QVERIFY(!Util::mkpath(path));
        }
    }

    void syncsFolders()
    {
        const QTemporaryDir dir;
        QVERIFY(Util::mkpath(dir.filePath(u"a/b"_s)));
        write(dir.filePath(u"a/b/c"_s));
        QVERIFY(QFile::setPermissions(dir.filePath(u"a/b/c"_s), QFile::ReadOwner));
        QVERIFY(Util::syncFolder(dir.filePath(u"a/"_s)));
        QVERIFY(!Util::syncFolder(dir.filePath(u"missing"_s)));
        QVERIFY(!Util::syncFolder(dir.filePath(u"a/b/c"_s)));
    }

    void removesFoldersAndLeavesTheRest()
    {
        const QTemporaryDir dir;
        const QString folder = dir.filePath(u"folder"_s);
        const QString kept = dir.filePath(u"kept"_s);
        QVERIFY(Util::mkpath(folder + u"/a/b"_s) && Util::mkpath(kept));
        write(folder + u"/a/.hidden"_s);
        write(folder + u"/a/b/file"_s);
        write(kept + u"/file"_s);
        QVERIFY(QFile::link(kept, folder + u"/a/link"_s));
        QVERIFY(QFile::link(dir.filePath(u"nowhere"_s), folder + u"/dangling"_s));

        QVERIFY(Util::removeLocalFolder(folder));
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(Util::removeLocalFolder(folder));
        QVERIFY(QFile::exists(kept + u"/file"_s));

        for (const QString &slash : {u""_s, u"/"_s}) {
            const QString link = dir.filePath(u"link"_s);
            QVERIFY(QFile::link(kept, link));
            QVERIFY(Util::removeLocalFolder(link + slash));
            QVERIFY(!QFileInfo(link).isSymbolicLink());
            QVERIFY(QFile::exists(kept + u"/file"_s));
        }

        for (const QString &path : {kept + u"/file"_s, u"/"_s, QString()}) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"removed?"_s));
            QVERIFY(!Util::removeLocalFolder(path));
        }
        QVERIFY(QFile::exists(kept + u"/file"_s));
    }

    void localFiles()
    {
        QCOMPARE(Util::toLocalFile(u"/a b/c%20d#e?f"_s), u"/a b/c%20d#e?f"_s);
        QCOMPARE(Util::toLocalFile(u"file:///a%20b/%D0%B6%23.png"_s), u"/a b/ж#.png"_s);
        QCOMPARE(Util::toLocalFile(u"FILE:/a"_s), u"/a"_s);
        QCOMPARE(Util::toLocalFile(QUrl::fromLocalFile(u"/a b/#?%.ж"_s).toString()),
                 u"/a b/#?%.ж"_s);
        QCOMPARE(Util::toLocalFile(u"files/x"_s), u"files/x"_s);
        QCOMPARE(Util::toLocalFile({}), QString());
    }

    /// Another value would make all encrypted data unreadable.
    void vectorIsFrozen()
    {
        const QByteArray digest =
            QCryptographicHash::hash("modelbase common vector 1", QCryptographicHash::Sha256);
        QCOMPARE(Define::comIV(), digest.first(16));
    }

    void sizes()
    {
        for (const auto &[bytes, text] : {std::pair{0LL, u"0 B"_s},
                                          {-1LL, u"0 B"_s},
                                          {1023LL, u"1023 B"_s},
                                          {1024LL, u"1.0 KB"_s},
                                          {1536LL, u"1.5 KB"_s},
                                          {1024 * 1024 - 1LL, u"1.0 MB"_s},
                                          {12'897'485LL, u"12.3 MB"_s},
                                          {std::numeric_limits<qint64>::max(), u"8.0 EB"_s}})
            QCOMPARE(Util::intToSizeStr(bytes), text);
    }

    void safeNames_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("safe");
        const auto row = [](const QString &sent, const QString &safe) {
            QTest::addRow("%s", sent.left(20).toUtf8().toPercentEncoding().constData())
                << sent << safe;
        };
        // What people call their files stays.
        for (const QString &name :
             {u"report.pdf"_s, u".profile"_s, u"Grüße – 写真 (1) ภาพ.tar.gz"_s,
              u"👨‍👩‍👧‍👦 🏴󠁧󠁢󠁥󠁮󠁧󠁿.jpg"_s,
              u"می‌خواهم.txt"_s, u"console.log"_s, u"COM10"_s,
              u"~a $(b) 'c' %2e%2e;&.x"_s})
            row(name, name);
        row(u""_s, u"_"_s);
        row(u"."_s, u"_"_s);
        row(u".."_s, u"_"_s);
        row(u" . . "_s, u"_"_s);
        row(u"../../etc/passwd"_s, u".._.._etc_passwd"_s);
        row(u"..\\a\\b"_s, u".._a_b"_s);
        row(u"C:\\x.txt"_s, u"C__x.txt"_s);
        row(u"file.txt:stream"_s, u"file.txt_stream"_s);
        row(u"a<b>c\"d|e?f*g"_s, u"a_b_c_d_e_f_g"_s);
        row(u"a\0b\n\r\tc\x7f\u0085\u2028"_s, u"a_b___c___"_s);
        row(u"  x.exe. . "_s, u"x.exe"_s);
        row(u"x.exe\u00a0\u3000."_s, u"x.exe"_s);
        row(u"photo\u202egpj.exe"_s, u"photogpj.exe"_s);
        row(u".\u200e."_s, u"_"_s);
        row(u"\u2066\u2069"_s, u"_"_s);
        row(u"\ufeffa.txt\u200f"_s, u"a.txt"_s);
        row(u"con"_s, u"_con"_s);
        row(u"NUL.tar.gz"_s, u"_NUL.tar.gz"_s);
        row(u"Aux .txt"_s, u"_Aux .txt"_s);
        row(u"COM1"_s, u"_COM1"_s);
        row(u"lpt\u00b3.x"_s, u"_lpt\u00b3.x"_s);
        row(u"c\u202eon"_s, u"_con"_s);
        row(QString(QChar(0xd83d)) + u".x"_s + QChar(0xdc00), u"_.x_"_s);
        // Too long ones keep their extension and their last character whole.
        row(QString(300, u'a') + u".pdf"_s, QString(251, u'a') + u".pdf"_s);
        row(QString(100, QChar(0x4e2d)) + u".pdf"_s, QString(83, QChar(0x4e2d)) + u".pdf"_s);
        row(QString(254, u'a') + u"e\u0301"_s, QString(254, u'a'));
        row(u"ab👨‍👩‍👧‍👦"_s.repeated(30),
            u"ab👨‍👩‍👧‍👦"_s.repeated(9) + u"ab"_s);
        row(u'a' + QString(300, QChar(0x301)), u'a' + QString(127, QChar(0x301)));
        row(u"con"_s + QString(300, u' ') + u"x"_s, u"_con"_s);
        row(u"con"_s + QString(300, u' ') + u"x.txt"_s, u"_con.txt"_s);
        row(QString(300, u'.') + u"x"_s, u".x"_s);
        row(u"con."_s + QString(251, u'a'), u"_con"_s + u'.' + QString(250, u'a'));
        row(u"a. "_s + QString(300, u'b'), u"a. "_s + QString(252, u'b'));
    }
    void safeNames()
    {
        QFETCH(QString, sent);
        QFETCH(QString, safe);
        QCOMPARE(Util::safeFileName(sent), safe);
        QCOMPARE(Util::safeFileName(safe), safe);
    }

    void extensions()
    {
        const auto of = [](const QString &name) { return BaseFile::extensionOf(name); };
        QCOMPARE(of(u"a.b.PDF"_s), u"PDF"_s);
        QCOMPARE(of(u"x.7z"_s), u"7z"_s);
        QCOMPARE(of(u"x.c++"_s), u"c++"_s);
        QCOMPARE(of(u"x.документ"_s), u"документ"_s);
        for (const QString &name :
             {u""_s, u"."_s, u"a"_s, u"a."_s, u".profile"_s, u"Dear Dr. Who"_s, u"a./b"_s,
              u"a.p\u202edf"_s, u"a."_s + QString(33, u'x')})
            QCOMPARE(of(name), QString());
    }

    // clang-format off
    void findsWhatPeopleWrite()
    {
        check(Util::getRegularUrl(), {
            // the parts of a link
            {"https://example.org:8080/a/b.c?x=1&y=%20z#part!", {"https://example.org:8080/a/b.c?x=1&y=%20z#part"}},
            {"HTTP://user:pa%20ss@host/~me/;x=1 ftp://a.example", {"HTTP://user:pa%20ss@host/~me/;x=1", "ftp://a.example"}},
            {"http://localhost localhost:3000/x localhost", {"http://localhost", "localhost:3000/x"}},
            {"http://192.168.0.1/x 192.168.0.1:80 10.1.2.3/admin", {"http://192.168.0.1/x", "192.168.0.1:80", "10.1.2.3/admin"}},
            {"http://[2001:db8::1]:8080/a http://[fe80::1%25eth0]", {"http://[2001:db8::1]:8080/a", "http://[fe80::1%25eth0]"}},
            {"https://a.example?q=1 https://a.example#x https://a.example/?", {"https://a.example?q=1", "https://a.example#x", "https://a.example/"}},
            // typed by hand
            {"example.com/path, www.example.museum or Example.com.", {"example.com/path", "www.example.museum", "Example.com"}},
            {"see:example.co.uk! EXAMPLE.ORG 12306.cn x-y.io", {"example.co.uk", "EXAMPLE.ORG", "12306.cn", "x-y.io"}},
            {"xn--e1afmkfd.xn--p1ai notes.md/x user.name:80", {"xn--e1afmkfd.xn--p1ai", "notes.md/x", "user.name:80"}},
            // brackets and punctuation
            {"(see https://a.example/x)", {"https://a.example/x"}},
            {"https://en.example.org/wiki/A_(b), (https://en.example.org/wiki/A_(b_(c)))", {"https://en.example.org/wiki/A_(b)", "https://en.example.org/wiki/A_(b_(c))"}},
            {"https://a.example/?a[]=1&b[c(d)]=2] [t](https://a.example/x).", {"https://a.example/?a[]=1&b[c(d)]=2", "https://a.example/x"}},
            {"https://a.example/x... https://a.example/?!; 'https://a.example/it's' **https://a.example/x**", {"https://a.example/x", "https://a.example/", "https://a.example/it's", "https://a.example/x"}},
            {"«https://a.example/ж» “https://a.example/”\"https://a.example\" <https://a.example>", {"https://a.example/ж", "https://a.example/", "https://a.example", "https://a.example"}},
            {"https://a.example/x👍 https://a.example/A–B…", {"https://a.example/x", "https://a.example/A–B"}},
            // scripts
            {"请看https://example.com/路径，然后访问example.com看看。www.例子.中国！", {"https://example.com/路径", "example.com", "www.例子.中国"}},
            {"例え.jpです「https://例え.jp/パス」、請訪問163.com吧", {"例え.jp", "https://例え.jp/パス", "163.com"}},
            {"пример.рф, https://пример.рф/путь? сайт24.рф привет.как дела", {"пример.рф", "https://пример.рф/путь", "сайт24.рф"}},
            {"مرحبا https://example.com/مسار، ثم www.example.com؟ مثال.مصر", {"https://example.com/مسار", "www.example.com", "مثال.مصر"}},
            {"उदाहरण.भारत। https://example.com/हिन्दी। ตัวอย่างwww.example.comครับ", {"उदाहरण.भारत", "https://example.com/हिन्दी", "www.example.com"}},
            {"https://münchen.de/straße ee\u0301.example.fr 예시.한국 דוגמה.ישראל παράδειγμα.ελ", {"https://münchen.de/straße", "ee\u0301.example.fr", "예시.한국", "דוגמה.ישראל", "παράδειγμα.ελ"}},
            {"https://მაგალითი.გე/გზა։ https://օրինակ.հայ/ուղի։", {"https://მაგალითი.გე/გზა", "https://օրինակ.հայ/ուղի"}},
            // nothing
            {"john.doe@example.com me.co@example.com git@example.com:x/y.git", {}},
            {"1.2.3 v1.2.3 3.14 192.168.0.1 10.0.0.0/8 e.g. i.e. U.S.A. a.m. 12.30", {}},
            {"file.txt node.js notes.md main.cpp /usr/lib/a.example.com C:\\a.com com.example.x.Main", {}},
            {"ok.Then thanks.My http:// https:/x www. xhttps://a.example _x.com_ a.com@", {}},
        });
        check(Util::getRegularEmail(), {
            {"john.doe+tag@sub.example.co.uk, <x_y@a-b.org>", {"john.doe+tag@sub.example.co.uk", "x_y@a-b.org"}},
            {"'q@w.com' mailto:o'brien@w.com. (1234567890@qq.com)", {"q@w.com", "o'brien@w.com", "1234567890@qq.com"}},
            {"a@b.com.See what email=me@x.org", {"a@b.com", "me@x.org"}},
            {"请联系john@example.com谢谢 用户@例子.中国", {"john@example.com", "用户@例子.中国"}},
            {"почта@пример.рф อีเมล์me@example.comครับ मेल@उदाहरण.भारत", {"почта@пример.рф", "me@example.com", "मेल@उदाहरण.भारत"}},
            {"user@xn--e1afmkfd.xn--p1ai بريد@مثال.مصر、jürgen@münchen.de", {"user@xn--e1afmkfd.xn--p1ai", "بريد@مثال.مصر", "jürgen@münchen.de"}},
            {"a@b a@@b.com @a.com a@.com a@b.c a@b@c.com a@1.2.3.4 a@b.c0m", {}},
            {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa@x.com", {}},
        });
        check(Util::getRegularImId(), {
            {"@im_id, (@x1) @123. \"@имя\" @user.name", {"@im_id", "@x1", "@123", "@имя", "@user"}},
            {"你好@zhangsan吗？@张三 こんにちは@たろう", {"@zhangsan", "@张三", "@たろう"}},
            {"@हिन्दी @ผู้ใช้ @می\u200cخواهم @Ελένη @ქეთი @Արամ @דוד @한국어", {"@हिन्दी", "@ผู้ใช้", "@می\u200cخواهم", "@Ελένη", "@ქეთი", "@Արամ", "@דוד", "@한국어"}},
            {"a@b.com a@b @a@b.c https://m.example/@user 用户@例子.中国 x/@y @@x @_ @", {}},
            {"@x\u200d", {"@x"}},
        });
        check(Util::getRegularPhoneNumber(), {
            {"+15551234567, +49 30 1234567; +1 (555) 123-4567", {"+15551234567", "+49 30 1234567", "+1 (555) 123-4567"}},
            {"(495) 123-45-67. 8 (916) 123-45-67! +7(495)1234567", {"(495) 123-45-67", "8 (916) 123-45-67", "+7(495)1234567"}},
            {"06 12 34 56 78, 06.12.34.56.78, +33 6 12 34 56 78", {"06 12 34 56 78", "06.12.34.56.78", "+33 6 12 34 56 78"}},
            {"030/1234567 (+49) 30 1234567, +49 (0)30 12345678", {"030/1234567", "(+49) 30 1234567", "+49 (0)30 12345678"}},
            {"555-1234 (or 555\u2011123\u20114567) +44\u00a020\u00a07946\u00a00958", {"555-1234", "555\u2011123\u20114567", "+44\u00a020\u00a07946\u00a00958"}},
            {"电话13800138000请，tel.89161234567 Tel:+49-30-123456", {"13800138000", "89161234567", "+49-30-123456"}},
            {"1) 5551234567\n2) 5557654321 two", {"5551234567", "5557654321"}},
            {"5551234567 12 people, 2024-01-02 5551234567, ٠١٢٣٤٥٦٧٨٩", {"5551234567", "5551234567", "٠١٢٣٤٥٦٧٨٩"}},
            {"2024-01-02 02.01.2024 1/2/2024 ٢٠٢٤-٠١-٠٢ 2019-2024 20240102", {}},
            {"192.168.100.100 3.14159265358, 1 000 000, 12.345.678, 1000000", {}},
            {"1234567890123456 1234 5678 9012 3456, +1234567890123456 +123456", {}},
            {"https://a.example/5551234567 example.com/5551234567 1234567890@qq.com", {}},
            {"A1234567890 1234567890px $1234567890 1234567890% 1234567890.50 #1234567890", {}},
        });
        check(Util::getRegularHashTag(), {
            {"#tag #a_b (#x1), #2024год #C++ #a#b", {"#tag", "#a_b", "#x1", "#2024год", "#C", "#a"}},
            {"今天#天气 #标签，＃全角 #カタカナ・タグ #한국어", {"#天气", "#标签", "＃全角", "#カタカナ・タグ", "#한국어"}},
            {"#می\u200cخواهم، #हिन्दी। #צה״ל #ภาษาไทย #Ελλάδα #საქართველო #Հայաստան։", {"#می\u200cخواهم", "#हिन्दी", "#צה״ל", "#ภาษาไทย", "#Ελλάδα", "#საქართველო", "#Հայաստան"}},
            {"#e\u0301te\u0301 #क्\u200dष #x\u200d", {"#e\u0301te\u0301", "#क्\u200dष", "#x"}},
            {"#2024 #_ # ##x a#b C# &#39; #️⃣ https://a.example/#frag a.example/x#frag", {}},
        });
        check(Util::getRegularBotCmd(), {
            {"/start /start@bot (/help). 发送/start给机器人", {"/start", "/start@bot", "/help", "/start"}},
            {"/usr/bin a/b 1/2 </b> /2 /file.txt /x@bot.com /a-b :/x //x https://a.example/start", {}},
        });
        check(Util::getRegularTime(), {
            {"1:23 at 01:02:03, (0:05) 75:30. Time:1:23", {"1:23", "01:02:03", "0:05", "75:30", "1:23"}},
            {"10:15-10:20 在1:23处，1:24。", {"10:15", "10:20", "1:23", "1:24"}},
            {"25:99 1:60 12:345 123:45 1:2:3:4 1:23:45:67 1:23:99 ::1:23 a1:23 1:23pm 1:23.5", {}},
        });
    }
    // clang-format on

    /// Each takes milliseconds; an expression that goes over the text again and again would run
    /// into the time limit, one that needs a deep stack would find nothing.
    void hostileTexts()
    {
        const QRegularExpression *all[] = {
            &Util::getRegularUrl(),         &Util::getRegularEmail(),   &Util::getRegularImId(),
            &Util::getRegularPhoneNumber(), &Util::getRegularHashTag(), &Util::getRegularBotCmd(),
            &Util::getRegularTime(),
        };
        const QString units =
            u"a ( 1 # @ - . / : + 中 \u0301 a\u0301 ท1 я1. http://a. http://a/( http://a/(x[y "
            u"https://a@ a. a@ "
            "a- a.a@ www.a. a.xn-- xn-- +1_ (1 1- 1: 12_34_ #1 @_ /a@ [:: 1.1.1.1.1.1.1.1.1.1.1_ a\u200d 中@a."_s;
        for (QString unit : units.split(u' ')) {
            if (unit.size() > 2)
                unit.replace(u'_', u' ');
            const QString text = unit.repeated(100'000 / unit.size());
            for (const QRegularExpression *expression : all) {
                for (auto it = expression->globalMatch(text); it.hasNext();)
                    QVERIFY(!it.next().captured(0).isEmpty());
            }
        }

        const auto only = [](const QRegularExpression &expression, const QString &text) {
            return allMatches(expression, text) == QStringList{text};
        };
        QVERIFY(only(Util::getRegularUrl(), u"http://a/"_s + u",a(b[c])"_s.repeated(20'000)));
        QVERIFY(only(Util::getRegularUrl(), u"a.com/("_s + u"(a)"_s.repeated(50'000) + u')'));
        QVERIFY(only(Util::getRegularHashTag(), u'#' + u"a\u200d\u0645"_s.repeated(50'000)));
        QVERIFY(only(Util::getRegularImId(), u'@' + u"я\u200c"_s.repeated(50'000) + u'я'));
        QCOMPARE(
            allMatches(Util::getRegularPhoneNumber(), u"+15551234567 "_s.repeated(8'000)).size(),
            8'000);
        QCOMPARE(allMatches(Util::getRegularEmail(), u"a.b@c.de "_s.repeated(10'000)).size(),
                 10'000);
    }
};

QTEST_GUILESS_MAIN(TestUtil)
#include "tst_util.moc"
