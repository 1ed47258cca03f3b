#include "search/TextList.h"

void TextList::append(QStringView text)
{
    m_text.append(text);
    m_ends.push_back(int(m_text.size()));
}

void TextList::clear()
{
    m_text.clear();
    m_ends.clear();
}

void TextList::squeeze()
{
    m_text.squeeze();
    m_ends.shrink_to_fit();
}

QStringView TextList::view(int i) const
{
    const int from = i == 0 ? 0 : m_ends[size_t(i) - 1];
    return QStringView(m_text).mid(from, m_ends[size_t(i)] - from);
}

int TextList::indexOf(QStringView text) const
{
    for (int i = 0; i < size(); ++i)
        if (view(i) == text)
            return i;
    return -1;
}

QStringList TextList::toList() const
{
    QStringList out;
    out.reserve(size());
    for (int i = 0; i < size(); ++i)
        out << at(i);
    return out;
}
