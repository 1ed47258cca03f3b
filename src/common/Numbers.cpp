#include "common/Numbers.h"

#include <cmath>
#include <cstdio>
#include <charconv>
#include <cstring>
#include <string>

namespace {

// A finite non-negative decimal: digits d1 d2 ... dn meaning 0.d1d2...dn * 10^exp10.
struct Decimal {
    std::string digits;  // no leading zeros unless the value is zero ("" = 0)
    int exp10 = 0;       // position of the decimal point relative to digits[0]
};

// Exact-enough decimal digits of |v|, rounded half away from zero to `sig`
// significant digits (decided on the exact binary value).
Decimal roundSignificant(double v, int sig)
{
    Decimal d;
    v = std::fabs(v);
    if (v == 0 || !std::isfinite(v))
        return d;
    // 17 significant digits, correctly rounded (std::to_chars). The digits
    // beyond `sig` decide the rounding unless they read exactly "50...",
    // which may be a rounded tie: then the exact expansion decides.
    char buf[1100];
    auto parse = [&](const char* s, const char* end, std::string& mant, int& e) {
        mant.clear();
        const char* p = s;
        for (; p < end && *p != 'e'; ++p)
            if (*p >= '0' && *p <= '9')
                mant.push_back(*p);
        e = std::atoi(std::string(p + 1, end).c_str());
    };
    std::string mant;
    int e;
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 16);
    parse(buf, r.ptr, mant, e);
    auto ambiguous = [&](const std::string& m) {
        if (m[sig] != '5')
            return m[sig] == '4' && m.find_first_not_of('9', sig + 1) == std::string::npos;
        return m.find_first_not_of('0', sig + 1) == std::string::npos;
    };
    if (ambiguous(mant)) {
        int n = std::snprintf(buf, sizeof buf, "%.1070e", v);
        parse(buf, buf + n, mant, e);
    }
    bool up = mant[sig] >= '5';
    std::string head = mant.substr(0, sig);
    if (up) {
        int i = sig - 1;
        while (i >= 0 && head[i] == '9') {
            head[i] = '0';
            --i;
        }
        if (i < 0) {
            head.insert(head.begin(), '1');
            head.pop_back();
            ++e;
        } else {
            ++head[i];
        }
    }
    while (!head.empty() && head.back() == '0')
        head.pop_back();
    d.digits = head;
    d.exp10 = e + 1;
    return d;
}

// Splits the decimal into integer digits and `decimals` fraction digits,
// rounding half away from zero on the decimal digits.
void toFixed(const Decimal& d, int decimals, std::string& intPart, std::string& fracPart)
{
    // Build a digit string with the point after position exp10.
    std::string all;
    int pointPos;  // number of integer digits in `all`
    if (d.digits.empty()) {
        intPart = "0";
        fracPart.assign(decimals, '0');
        return;
    }
    if (d.exp10 <= 0) {
        all = std::string(-d.exp10, '0') + d.digits;
        pointPos = 0;
    } else {
        all = d.digits;
        if ((int)all.size() < d.exp10)
            all.append(d.exp10 - all.size(), '0');
        pointPos = d.exp10;
    }
    int keep = pointPos + decimals;
    if ((int)all.size() < keep + 1)
        all.append(keep + 1 - all.size(), '0');
    bool up = all[keep] >= '5';
    std::string kept = all.substr(0, keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && kept[i] == '9') {
            kept[i] = '0';
            --i;
        }
        if (i < 0) {
            kept.insert(kept.begin(), '1');
            ++pointPos;
        } else {
            ++kept[i];
        }
    }
    intPart = kept.substr(0, pointPos);
    fracPart = kept.substr(pointPos);
    size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
}

struct MaskSpec {
    bool commas = false;
    int minInt = 0;
    int required = 0;  // "0" decimals
    int optional = 0;  // "#" decimals after them
};

MaskSpec parseMask(const QString& mask)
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

QString render(const Decimal& d, bool negative, const QString& mask)
{
    MaskSpec m = parseMask(mask);
    std::string ip, fp;
    toFixed(d, m.required + m.optional, ip, fp);
    // Drop optional trailing zeros.
    int len = (int)fp.size();
    while (len > m.required && fp[len - 1] == '0')
        --len;
    fp.resize(len);
    if (ip == "0" && m.minInt == 0)
        ip.clear();
    while ((int)ip.size() < m.minInt)
        ip.insert(ip.begin(), '0');
    if (m.commas && ip.size() > 3) {
        std::string withCommas;
        int n = (int)ip.size();
        for (int i = 0; i < n; ++i) {
            withCommas.push_back(ip[i]);
            int rest = n - 1 - i;
            if (rest > 0 && rest % 3 == 0)
                withCommas.push_back(',');
        }
        ip = withCommas;
    }
    bool isZero = ip.find_first_not_of("0,") == std::string::npos && fp.find_first_not_of('0') == std::string::npos;
    std::string out = (negative && !isZero) ? "-" : "";
    out += ip;
    if (!fp.empty())
        out += "." + fp;
    return QString::fromStdString(out);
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
    return QString::fromStdString(out);
}

}  // namespace

QString formatMask(double value, const QString& mask)
{
    return render(roundSignificant(value, 15), std::signbit(value), mask);
}

QString formatMask(float value, const QString& mask)
{
    return render(roundSignificant(double(value), 7), std::signbit(value), mask);
}

QString plainNumber(double value)
{
    return plain(roundSignificant(value, 15), std::signbit(value) && value != 0);
}

QString plainNumber(float value)
{
    return plain(roundSignificant(double(value), 7), std::signbit(value) && value != 0);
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
    QByteArray b = text.toLatin1();
    const char* p = b.constData();
    while (*p == ' ' || *p == '\t')
        ++p;
    std::string s;
    const char* q = p;
    if (*q == '+' || *q == '-')
        s.push_back(*q++);
    bool digits = false;
    while (*q >= '0' && *q <= '9')
        s.push_back(*q++), digits = true;
    if (*q == '.') {
        s.push_back(*q++);
        while (*q >= '0' && *q <= '9')
            s.push_back(*q++), digits = true;
    }
    if (!digits)
        return 0;
    if (*q == 'e' || *q == 'E') {
        const char* r = q + 1;
        std::string ex = "e";
        if (*r == '+' || *r == '-')
            ex.push_back(*r++);
        if (*r >= '0' && *r <= '9') {
            while (*r >= '0' && *r <= '9')
                ex.push_back(*r++);
            s += ex;
        }
    }
    double v = std::strtod(s.c_str(), nullptr);
    return std::isfinite(v) ? v : 0;
}

std::optional<double> readLocaleNumber(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    std::string s;
    int i = 0, n = t.size();
    if (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))
        s.push_back(char(t[i++].unicode()));
    bool digits = false;
    bool sawComma = false;
    for (; i < n; ++i) {
        QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            s.push_back(char(c.unicode()));
            digits = true;
        } else if (c == QLatin1Char(',') && digits) {
            sawComma = true;
        } else {
            break;
        }
    }
    if (i < n && t[i] == QLatin1Char('.')) {
        s.push_back('.');
        ++i;
        for (; i < n && t[i].unicode() >= '0' && t[i].unicode() <= '9'; ++i) {
            s.push_back(char(t[i].unicode()));
            digits = true;
        }
    }
    if (!digits)
        return std::nullopt;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E')) && !sawComma) {
        std::string ex = "e";
        int j = i + 1;
        if (j < n && (t[j] == QLatin1Char('+') || t[j] == QLatin1Char('-')))
            ex.push_back(char(t[j++].unicode()));
        bool ed = false;
        for (; j < n && t[j].unicode() >= '0' && t[j].unicode() <= '9'; ++j) {
            ex.push_back(char(t[j].unicode()));
            ed = true;
        }
        if (!ed)
            return std::nullopt;
        s += ex;
        i = j;
    }
    if (i != n)
        return std::nullopt;
    double v = std::strtod(s.c_str(), nullptr);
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

double roundViaMask(double value, const QString& mask)
{
    // The rendered text may carry thousands separators ("#,##0.00"), which the
    // lenient reading would stop at; the locale reading takes the whole text.
    return readLocaleNumber(formatMask(value, mask)).value_or(0.0);
}
