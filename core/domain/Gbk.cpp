#include "Gbk.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace {

// iconv descriptors are stateful; one pair per direction, guarded, is enough for our volumes.
struct Converter {
    iconv_t cd;
    std::mutex lock;
    Converter(const char *to, const char *from) : cd(iconv_open(to, from)) { }
    ~Converter()
    {
        if (cd != iconv_t(-1))
            iconv_close(cd);
    }
};

Converter &toGbk()
{
    static Converter c("GBK", "UTF-8");
    return c;
}

Converter &fromGbk()
{
    static Converter c("UTF-8", "GBK");
    return c;
}

// Converts one code point at a time when the fast path fails, so that one bad character costs
// only itself.
bool run(Converter &c, const QByteArray &in, QByteArray &out, bool skipBad, const QByteArray &badReplacement,
         int badStep)
{
    std::lock_guard guard(c.lock);
    if (c.cd == iconv_t(-1))
        return false;
    iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
    out.clear();
    out.reserve(in.size() * 2 + 8);
    char *src = const_cast<char *>(in.constData());
    size_t srcLeft = size_t(in.size());
    char buffer[4096];
    while (srcLeft > 0) {
        char *dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t r = iconv(c.cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, int(dst - buffer));
        if (r == size_t(-1)) {
            if (errno == E2BIG)
                continue;
            if (!skipBad)
                return false;
            out.append(badReplacement);
            // Skip the offending unit: one UTF-8 sequence, or one byte of GBK.
            int step = badStep;
            if (badStep == 0) {
                const unsigned char lead = static_cast<unsigned char>(*src);
                step = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            }
            step = std::min<size_t>(size_t(step), srcLeft);
            src += step;
            srcLeft -= size_t(step);
            iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return true;
}

} // namespace

namespace Gbk {

QByteArray encode(const QString &text)
{
    QByteArray out;
    run(toGbk(), text.toUtf8(), out, true, QByteArrayLiteral("?"), 0);
    return out;
}

std::optional<QString> decode(const QByteArray &bytes)
{
    QByteArray out;
    if (!run(fromGbk(), bytes, out, false, {}, 1))
        return std::nullopt;
    return QString::fromUtf8(out);
}

QString decodeLossy(const QByteArray &bytes)
{
    QByteArray out;
    run(fromGbk(), bytes, out, true, QByteArrayLiteral("\xEF\xBF\xBD"), 1);
    return QString::fromUtf8(out);
}

int byteWidth(const QString &text)
{
    return int(encode(text).size());
}

} // namespace Gbk
