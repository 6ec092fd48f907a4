/*
 * A byte vector that keeps up to InlineCapacity bytes in an inline array and moves larger contents
 * into a QByteArray. resize handles every move between the two stores and zero-fills any bytes
 * gained. The converting constructors, left and the to* methods all copy through resize and
 * memcpy.
 */
#include <pandrel/canbytes.h>

#include <cstring>

namespace NS_Pandrel {

TCANBytes::TCANBytes(unsigned char const* bytes, int count)
    : TCANBytes()
{
    resize(count);
    if (m_size > 0)
        std::memcpy(data(), bytes, size_t(m_size));
}

TCANBytes::TCANBytes(std::initializer_list<unsigned char> bytes)
    : TCANBytes(bytes.begin(), int(bytes.size()))
{
}

TCANBytes::TCANBytes(QVector<unsigned char> const& bytes)
    : TCANBytes(bytes.constData(), bytes.size())
{
}

TCANBytes TCANBytes::fromByteArray(QByteArray const& bytes)
{
    return TCANBytes(reinterpret_cast<unsigned char const*>(bytes.constData()), bytes.size());
}

void TCANBytes::resize(int count)
{
    if (count < 0)
        count = 0;
    // When shrinking from the heap into the inline array, the bytes are copied over before m_heap
    // is cleared, since the clear drops their only copy.
    if (count <= InlineCapacity) {
        if (!isInline())
            std::memcpy(m_inline, m_heap.constData(), size_t(count));
        // Bytes gained while staying inline are zeroed, so growing from 2 to 5 bytes adds three
        // zeros.
        if (count > m_size && isInline())
            std::memset(m_inline + m_size, 0, size_t(count - m_size));
        m_heap.clear();
    } else if (isInline()) {
        // On leaving inline storage, the heap array starts zeroed and the old bytes are copied to
        // its front.
        m_heap = QByteArray(count, '\0');
        std::memcpy(m_heap.data(), m_inline, size_t(m_size));
    } else {
        int const old = m_size;
        m_heap.resize(count);
        if (count > old)
            std::memset(m_heap.data() + old, 0, size_t(count - old));
    }
    m_size = count;
}

void TCANBytes::fill(unsigned char value)
{
    if (m_size > 0)
        std::memset(data(), value, size_t(m_size));
}

TCANBytes TCANBytes::left(int count) const
{
    if (count < 0)
        count = 0;
    // The count is clamped to 0..size, so left(20) of a 3-byte vector returns all 3 bytes.
    return TCANBytes(constData(), count < m_size ? count : m_size);
}

QVector<unsigned char> TCANBytes::toVector() const
{
    return QVector<unsigned char>(begin(), end());
}

QByteArray TCANBytes::toByteArray() const
{
    return QByteArray(reinterpret_cast<char const*>(constData()), m_size);
}

bool TCANBytes::operator==(TCANBytes const& other) const noexcept
{
    // Two empty vectors compare equal without calling memcmp.
    return m_size == other.m_size && (m_size == 0 || std::memcmp(constData(), other.constData(), size_t(m_size)) == 0);
}

} // namespace NS_Pandrel
