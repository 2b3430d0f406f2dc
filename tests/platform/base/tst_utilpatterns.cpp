#include "base/util.h"

#include <QTest>

using namespace Qt::StringLiterals;

/// What is found in real messages, and that no text takes long to search.
class TestUtilPatterns : public QObject
{
    Q_OBJECT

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

QTEST_APPLESS_MAIN(TestUtilPatterns)
#include "tst_utilpatterns.moc"
