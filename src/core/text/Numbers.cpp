#include "core/text/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A finite non-negative decimal: digits d1 d2 ... dn meaning 0.d1d2...dn * 10^exp10.
struct Decimal {
    std::string digits;  // no leading zeros unless the value is zero ("" = 0)
    int exp10 = 0;       // position of the decimal point relative to digits[0]
};

// The digits and the exponent of a text in scientific form ("d.ddde+XX").
int scientificDigits(const char* s, const char* end, char* mant, int& e)
{
    int n = 0;
    const char* p = s;
    for (; p < end && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            mant[n++] = *p;
    e = 0;
    if (p < end)
        ++p;
    bool neg = false;
    if (p < end && (*p == '+' || *p == '-'))
        neg = *p++ == '-';
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
        e = e * 10 + (*p - '0');
    if (neg)
        e = -e;
    return n;
}

// True when every digit of m[from, n) is c (also when there are none).
bool allAre(const char* m, int from, int n, char c)
{
    for (int i = from; i < n; ++i)
        if (m[i] != c)
            return false;
    return true;
}

// Exact-enough decimal digits of |v|, rounded half away from zero to `sig`
// significant digits (decided on the exact binary value).
Decimal roundSignificant(double v, int sig)
{
    Decimal d;
    v = std::fabs(v);
    if (v == 0 || !std::isfinite(v))
        return d;
    // 17 significant digits, correctly rounded (std::to_chars). The digits
    // beyond `sig` decide the rounding unless they read exactly "50..." or
    // "49...9", which may be a rounded tie: then the exact expansion decides.
    char buf[1100];
    char mant[1100];
    int e;
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 16);
    int n = scientificDigits(buf, r.ptr, mant, e);
    const bool ambiguous = mant[sig] == '5' ? allAre(mant, sig + 1, n, '0')
                                            : mant[sig] == '4' && allAre(mant, sig + 1, n, '9');
    if (ambiguous) {
        // Enough digits to tell v from the midpoint of the two candidates,
        // (2k+1) * 2^(q-1) * 5^q with q = e - sig + 1: v = M * 2^E, so the
        // two are multiples of 2^min(E, q-1) * 5^min(q, 0), and when they
        // differ they differ by that at least. Digits to below a hundredth
        // of it put digit `sig` where the exact expansion (at most 1070
        // digits) puts it, for far less work.
        int exp2 = 0;
        std::frexp(v, &exp2);
        const int q = e - sig + 1;
        const double gap = std::min(exp2 - 53, q - 1) * 0.30102999566398120 + std::min(q, 0) * 0.69897000433601880;
        const int digits = std::clamp(int(std::ceil(e - gap)) + 3, sig + 1, 1070);
        int len = std::snprintf(buf, sizeof buf, "%.*e", digits, v);
        n = scientificDigits(buf, buf + len, mant, e);
    }
    char head[32];
    std::memcpy(head, mant, size_t(sig));
    if (mant[sig] >= '5') {
        int i = sig - 1;
        while (i >= 0 && head[i] == '9') {
            head[i] = '0';
            --i;
        }
        if (i < 0) {
            // All nines: one digit more, then the last is dropped.
            std::memmove(head + 1, head, size_t(sig - 1));
            head[0] = '1';
            ++e;
        } else {
            ++head[i];
        }
    }
    int len = sig;
    while (len > 0 && head[len - 1] == '0')
        --len;
    d.digits.assign(head, size_t(len));
    d.exp10 = e + 1;
    return d;
}

// Splits the decimal into integer digits and `decimals` fraction digits,
// rounding half away from zero on the decimal digits.
void toFixed(const Decimal& d, int decimals, std::string& intPart, std::string& fracPart)
{
    if (d.digits.empty()) {
        intPart = "0";
        fracPart.assign(size_t(decimals), '0');
        return;
    }
    // The digits with the point after `pointPos`, from all[1] on; all[0] is
    // room for a carry out of the first digit.
    thread_local std::string all;
    all.assign(1, '0');
    int pointPos;
    if (d.exp10 <= 0) {
        all.append(size_t(-d.exp10), '0');
        all += d.digits;
        pointPos = 0;
    } else {
        all += d.digits;
        if (int(all.size()) - 1 < d.exp10)
            all.append(size_t(d.exp10 - (int(all.size()) - 1)), '0');
        pointPos = d.exp10;
    }
    const int keep = pointPos + decimals;
    if (int(all.size()) - 1 < keep + 1)
        all.append(size_t(keep + 1 - (int(all.size()) - 1)), '0');
    int first = 1;
    if (all[size_t(1 + keep)] >= '5') {
        int i = keep;  // position in `all` of the last kept digit
        while (i >= 1 && all[size_t(i)] == '9') {
            all[size_t(i)] = '0';
            --i;
        }
        if (i < 1) {
            all[0] = '1';
            first = 0;
            ++pointPos;
        } else {
            ++all[size_t(i)];
        }
    }
    const char* kept = all.data() + first;
    int nz = 0;
    while (nz < pointPos && kept[nz] == '0')
        ++nz;
    if (nz == pointPos)
        intPart = "0";
    else
        intPart.assign(kept + nz, size_t(pointPos - nz));
    fracPart.assign(kept + pointPos, size_t(decimals));
}

struct MaskSpec {
    bool commas = false;
    int minInt = 0;
    int required = 0;  // "0" decimals
    int optional = 0;  // "#" decimals after them
};

MaskSpec parseMaskText(const QString& mask)
{
    MaskSpec m;
    int dot = mask.indexOf(QLatin1Char('.'));
    QString ip = dot < 0 ? mask : mask.left(dot);
    QString fp = dot < 0 ? QString() : mask.mid(dot + 1);
    m.commas = ip.contains(QLatin1Char(','));
    m.minInt = ip.count(QLatin1Char('0'));
    for (QChar c : fp) {
        if (c == QLatin1Char('0'))
            m.required += 1 + m.optional, m.optional = 0;  // a "0" after "#" makes them all shown
        else if (c == QLatin1Char('#'))
            ++m.optional;
    }
    return m;
}

// The program uses a handful of masks, each many times: their reading is kept.
// `id` tells the masks apart for the memo below; a new set of ids begins
// (generation) when the list is full and starts again.
struct KnownMasks {
    struct Known {
        QString mask;
        MaskSpec parsed;
    };
    std::vector<Known> list;
    unsigned generation = 0;
};

KnownMasks& knownMasks()
{
    thread_local KnownMasks k;
    return k;
}

const MaskSpec& parseMask(const QString& mask, int& id)
{
    KnownMasks& k = knownMasks();
    for (size_t i = 0; i < k.list.size(); ++i)
        if (k.list[i].mask == mask) {
            id = int(i);
            return k.list[i].parsed;
        }
    if (k.list.size() >= 64) {
        k.list.clear();
        ++k.generation;
    }
    k.list.push_back({mask, parseMaskText(mask)});
    id = int(k.list.size()) - 1;
    return k.list.back().parsed;
}

// The same values are asked for again and again (a row is shown, stored and
// read back several times per pay period; daily rates and carried totals
// recur): the last results are kept, by the value's bits and what was asked
// (a mask, or plain text).
template <class T>
class Memo {
public:
    template <class Make>
    T get(double value, int kind, Make&& make)
    {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        const unsigned generation = knownMasks().generation;
        quint64 h = (bits ^ (bits >> 31) ^ (quint64(quint32(kind)) << 48)) * 0x9E3779B97F4A7C15ull;
        Slot& slot = m_slots[size_t(h >> (64 - kBits))];
        if (slot.used && slot.bits == bits && slot.kind == kind && slot.generation == generation)
            return slot.result;
        T result = make();
        slot = {bits, kind, generation, true, result};
        return result;
    }

private:
    static constexpr int kBits = 10;
    struct Slot {
        quint64 bits = 0;
        int kind = 0;
        unsigned generation = 0;
        bool used = false;
        T result{};
    };
    std::vector<Slot> m_slots = std::vector<Slot>(size_t(1) << kBits);
};
using TextMemo = Memo<QString>;

TextMemo& memo()
{
    thread_local TextMemo m;
    return m;
}

// Kinds of text in the memo besides the mask ids 0..63.
constexpr int kPlainDouble = -1;

QString render(const Decimal& d, bool negative, const MaskSpec& m)
{
    thread_local std::string ip, fp;
    toFixed(d, m.required + m.optional, ip, fp);
    // Drop optional trailing zeros.
    int len = (int)fp.size();
    while (len > m.required && fp[len - 1] == '0')
        --len;
    fp.resize(len);
    if (ip == "0" && m.minInt == 0)
        ip.clear();
    if ((int)ip.size() < m.minInt)
        ip.insert(0, size_t(m.minInt - int(ip.size())), '0');
    const bool isZero = ip.find_first_not_of('0') == std::string::npos && fp.find_first_not_of('0') == std::string::npos;
    thread_local std::string out;
    out.clear();
    if (negative && !isZero)
        out.push_back('-');
    if (m.commas && ip.size() > 3) {
        int n = (int)ip.size();
        for (int i = 0; i < n; ++i) {
            out.push_back(ip[i]);
            int rest = n - 1 - i;
            if (rest > 0 && rest % 3 == 0)
                out.push_back(',');
        }
    } else {
        out += ip;
    }
    if (!fp.empty()) {
        out.push_back('.');
        out += fp;
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

QString plain(const Decimal& d, bool negative)
{
    if (d.digits.empty())
        return QStringLiteral("0");
    std::string out = negative ? "-" : "";
    int n = (int)d.digits.size();
    if (d.exp10 > 15 || d.exp10 < -3) {
        // Scientific form for very large or very small values.
        out += d.digits[0];
        if (n > 1)
            out += "." + d.digits.substr(1);
        int e = d.exp10 - 1;
        char eb[16];
        std::snprintf(eb, sizeof eb, "E%c%02d", e < 0 ? '-' : '+', std::abs(e));
        out += eb;
    } else if (d.exp10 <= 0) {
        out += "0." + std::string(-d.exp10, '0') + d.digits;
    } else if (n <= d.exp10) {
        out += d.digits + std::string(d.exp10 - n, '0');
    } else {
        out += d.digits.substr(0, d.exp10) + "." + d.digits.substr(d.exp10);
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

// The number in s[0, n): digits, an optional sign, point and exponent, as
// the readers below collect them. Correctly rounded and independent of the
// C locale (strtod would read the point by the locale's rules).
double decimalValue(const char* s, size_t n)
{
    const char* p = s;
    const char* end = s + n;
    bool neg = false;
    if (p < end && (*p == '+' || *p == '-'))
        neg = *p++ == '-';
    double v = 0;
    auto r = std::from_chars(p, end, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Beyond the range of a double: infinity when the first significant
        // digit stands far left of the point, zero when far right.
        int pos = 0;  // place of the first significant digit, 1 = units
        bool seen = false, point = false;
        const char* q = p;
        for (; q < end && *q != 'e' && *q != 'E'; ++q) {
            if (*q == '.') {
                point = true;
            } else if (*q != '0' || seen) {
                if (!seen && point)
                    --pos;
                if (!point)
                    ++pos;
                seen = true;
            } else if (point) {
                --pos;
            }
        }
        long exp = 0;
        if (q < end) {
            ++q;
            bool eneg = q < end && *q == '-';
            if (q < end && (*q == '+' || *q == '-'))
                ++q;
            for (; q < end && *q >= '0' && *q <= '9' && exp < 100000; ++q)
                exp = exp * 10 + (*q - '0');
            if (eneg)
                exp = -exp;
        }
        v = pos + exp > 0 ? HUGE_VAL : 0.0;
    }
    return neg ? -v : v;
}

}  // namespace

QString formatMask(double value, const QString& mask)
{
    int id;
    const MaskSpec& m = parseMask(mask, id);
    return memo().get(value, id, [&] { return render(roundSignificant(value, 15), std::signbit(value), m); });
}

QString plainNumber(double value)
{
    return memo().get(value, kPlainDouble,
                      [&] { return plain(roundSignificant(value, 15), std::signbit(value) && value != 0); });
}

QString formatTextMask(const QString& text, const QString& mask)
{
    if (text.isEmpty())
        return text;
    std::optional<double> v = readLocaleNumber(text);
    if (!v)
        return text;
    return formatMask(*v, mask);
}

double readLeadingNumber(const QString& text)
{
    const QChar* c = text.constData();
    const QChar* end = c + text.size();
    while (c < end && (*c == QLatin1Char(' ') || *c == QLatin1Char('\t')))
        ++c;
    thread_local std::string s;
    s.clear();
    auto at = [&](const QChar* q) { return q < end ? q->unicode() : char16_t(0); };
    const QChar* q = c;
    if (at(q) == '+' || at(q) == '-')
        s.push_back(char(at(q++)));
    bool digits = false;
    while (at(q) >= '0' && at(q) <= '9')
        s.push_back(char(at(q++))), digits = true;
    if (at(q) == '.') {
        s.push_back(char(at(q++)));
        while (at(q) >= '0' && at(q) <= '9')
            s.push_back(char(at(q++))), digits = true;
    }
    if (!digits)
        return 0;
    if (at(q) == 'e' || at(q) == 'E') {
        const QChar* r = q + 1;
        size_t mark = s.size();
        s.push_back('e');
        if (at(r) == '+' || at(r) == '-')
            s.push_back(char(at(r++)));
        if (at(r) >= '0' && at(r) <= '9') {
            while (at(r) >= '0' && at(r) <= '9')
                s.push_back(char(at(r++)));
        } else {
            s.resize(mark);
        }
    }
    double v = decimalValue(s.data(), s.size());
    return std::isfinite(v) ? v : 0;
}

std::optional<double> readLocaleNumber(const QString& text)
{
    // White space at both ends does not count (a view: nothing copied).
    const QStringView trimmed = QStringView(text).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QChar* b = trimmed.data();
    thread_local std::string s;
    s.clear();
    const int n = int(trimmed.size());
    auto at = [&](int k) { return b[k]; };
    int i = 0;
    if (at(i) == QLatin1Char('+') || at(i) == QLatin1Char('-'))
        s.push_back(char(at(i++).unicode()));
    bool digits = false;
    bool sawComma = false;
    for (; i < n; ++i) {
        QChar c = at(i);
        if (c.isDigit() && c.unicode() < 128) {
            s.push_back(char(c.unicode()));
            digits = true;
        } else if (c == QLatin1Char(',') && digits) {
            sawComma = true;
        } else {
            break;
        }
    }
    if (i < n && at(i) == QLatin1Char('.')) {
        s.push_back('.');
        ++i;
        for (; i < n && at(i).unicode() >= '0' && at(i).unicode() <= '9'; ++i) {
            s.push_back(char(at(i).unicode()));
            digits = true;
        }
    }
    if (!digits)
        return std::nullopt;
    if (i < n && (at(i) == QLatin1Char('e') || at(i) == QLatin1Char('E')) && !sawComma) {
        const size_t mark = s.size();
        s.push_back('e');
        int j = i + 1;
        if (j < n && (at(j) == QLatin1Char('+') || at(j) == QLatin1Char('-')))
            s.push_back(char(at(j++).unicode()));
        bool ed = false;
        for (; j < n && at(j).unicode() >= '0' && at(j).unicode() <= '9'; ++j) {
            s.push_back(char(at(j).unicode()));
            ed = true;
        }
        if (!ed) {
            s.resize(mark);
            return std::nullopt;
        }
        i = j;
    }
    if (i != n)
        return std::nullopt;
    double v = decimalValue(s.data(), s.size());
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<int16_t> toInt16(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    double r = std::nearbyint(value);  // default rounding mode: half to even
    if (r < -32768.0 || r > 32767.0)
        return std::nullopt;
    return int16_t(r);
}

namespace {

// The value formatMask's text of `value` reads back as (finite values).
double roundedByMask(double value, const MaskSpec& m)
{
    thread_local std::string ip, fp, text;
    toFixed(roundSignificant(value, 15), m.required + m.optional, ip, fp);
    const bool isZero
        = ip.find_first_not_of('0') == std::string::npos && fp.find_first_not_of('0') == std::string::npos;
    if (isZero)
        return 0.0;
    text.clear();
    if (std::signbit(value))
        text.push_back('-');
    text += ip;
    if (!fp.empty()) {
        text.push_back('.');
        text += fp;
    }
    // Beyond the largest double after rounding: the text reads as no number.
    const double v = decimalValue(text.data(), text.size());
    return std::isfinite(v) ? v : 0.0;
}

}  // namespace

double roundViaMask(double value, const QString& mask)
{
    // The value the text of formatMask reads back as, worked out on the digits
    // themselves: the same rounding (15 significant digits, then the mask's
    // decimals), the same correctly rounded reading, without making the text.
    // Separators, padding and optional zeros do not change what it reads as;
    // a value that shows as zero reads as +0.
    if (!std::isfinite(value))
        return readLocaleNumber(formatMask(value, mask)).value_or(0.0);
    int id;
    const MaskSpec& m = parseMask(mask, id);
    thread_local Memo<double> rounded;
    return rounded.get(value, id, [&] { return roundedByMask(value, m); });
}

QString moneyBoxText(const QString& text)
{
    const QStringView t = QStringView(text).trimmed();
    const auto digit = [](QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; };
    qsizetype i = 0;
    const qsizetype n = t.size();
    QString sign;
    if (i < n && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        if (t[i] == QLatin1Char('-'))
            sign = QStringLiteral("-");
        ++i;
    }
    QString whole;
    for (; i < n; ++i) {
        if (digit(t[i]))
            whole.append(t[i]);
        else if (t[i] == QLatin1Char(',') && !whole.isEmpty() && i + 1 < n && digit(t[i + 1]))
            continue;
        else
            break;
    }
    QString decimals;
    bool point = false;
    if (i < n && t[i] == QLatin1Char('.')) {
        point = true;
        for (++i; i < n && digit(t[i]); ++i)
            decimals.append(t[i]);
    }
    if (i != n || (whole.isEmpty() && decimals.isEmpty()) || (!point && whole.isEmpty()))
        return text;
    // Leading zeros say nothing; one is kept before the point.
    qsizetype z = 0;
    while (z + 1 < whole.size() && whole[z] == QLatin1Char('0'))
        ++z;
    whole = whole.mid(z);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    while (decimals.size() < 2)
        decimals.append(QLatin1Char('0'));
    QString grouped;
    grouped.reserve(whole.size() + whole.size() / 3);
    for (qsizetype k = 0; k < whole.size(); ++k) {
        if (k > 0 && (whole.size() - k) % 3 == 0)
            grouped.append(QLatin1Char(','));
        grouped.append(whole[k]);
    }
    return sign + grouped + QLatin1Char('.') + decimals;
}
