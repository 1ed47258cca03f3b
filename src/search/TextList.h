#pragma once
// A long list of short texts held compactly: one buffer for all the texts
// and the end of each. The first list of a search screen holds one entry per
// record of the office (50,000 names are about 1.5 MB here, against about
// 4 MB as separate strings).

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

class TextList
{
public:
    void append(QStringView text);
    void clear();
    // Frees the room kept for further entries.
    void squeeze();

    int size() const { return int(m_ends.size()); }
    bool isEmpty() const { return m_ends.empty(); }
    QStringView view(int i) const;
    QString at(int i) const { return view(i).toString(); }
    // The first entry equal to `text`, or -1.
    int indexOf(QStringView text) const;
    QStringList toList() const;

private:
    QString m_text;
    std::vector<int> m_ends; // end of each text in m_text
};
