#pragma once

// The data bytes of one CAN frame record. A classic CAN frame never carries
// more than 8 bytes, so up to 8 bytes live inside the object itself: building,
// copying and destroying a frame record costs no heap allocation. Longer
// contents are still accepted (they move to an implicitly shared buffer), so
// the type behaves like any other byte vector.

#include <pandrel/pandrel_global.h>

#include <QByteArray>
#include <QVector>

#include <cstring>
#include <initializer_list>

namespace NS_Pandrel {

class PANDREL_EXPORT TCANBytes
{
public:
    static constexpr int InlineCapacity = 8;

    TCANBytes() noexcept
        : m_size(0)
        , m_inline{}
    {
    }
    explicit TCANBytes(int count, unsigned char fill = 0)
        : TCANBytes()
    {
        if (count > 0 && count <= InlineCapacity) {
            m_size = count;
            std::memset(m_inline, fill, size_t(count));
        } else if (count > InlineCapacity) {
            resize(count);
            this->fill(fill);
        }
    }
    TCANBytes(unsigned char const* bytes, int count);
    TCANBytes(std::initializer_list<unsigned char> bytes);
    TCANBytes(QVector<unsigned char> const& bytes);
    static TCANBytes fromByteArray(QByteArray const& bytes);

    int size() const noexcept { return m_size; }
    int count() const noexcept { return m_size; }
    bool isEmpty() const noexcept { return m_size == 0; }

    // Growing fills the new bytes with 0; shrinking drops the tail.
    void resize(int count);
    void fill(unsigned char value);
    void clear() { resize(0); }

    unsigned char const* constData() const noexcept
    {
        return isInline() ? m_inline : reinterpret_cast<unsigned char const*>(m_heap.constData());
    }
    unsigned char const* data() const noexcept { return constData(); }
    unsigned char* data() { return isInline() ? m_inline : reinterpret_cast<unsigned char*>(m_heap.data()); }

    unsigned char at(int i) const
    {
        Q_ASSERT(i >= 0 && i < m_size);
        return constData()[i];
    }
    unsigned char operator[](int i) const { return at(i); }
    unsigned char& operator[](int i)
    {
        Q_ASSERT(i >= 0 && i < m_size);
        return data()[i];
    }

    unsigned char const* begin() const noexcept { return constData(); }
    unsigned char const* end() const noexcept { return constData() + m_size; }
    unsigned char* begin() { return data(); }
    unsigned char* end() { return data() + m_size; }

    // The first `count` bytes (all of them when `count` is larger; none when negative).
    TCANBytes left(int count) const;

    QVector<unsigned char> toVector() const;
    operator QVector<unsigned char>() const { return toVector(); }
    QByteArray toByteArray() const;

    bool operator==(TCANBytes const& other) const noexcept;
    bool operator!=(TCANBytes const& other) const noexcept { return !(*this == other); }

private:
    bool isInline() const noexcept { return m_size <= InlineCapacity; }

    int m_size;
    unsigned char m_inline[InlineCapacity];
    QByteArray m_heap; // used only while m_size > InlineCapacity
};

} // namespace NS_Pandrel

Q_DECLARE_TYPEINFO(NS_Pandrel::TCANBytes, Q_MOVABLE_TYPE);
