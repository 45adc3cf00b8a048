/*
 * Keeps the two ends of a byte stream: append() fills the head first and passes the overflow to a
 * rolling tail, and text() uses the running total to tell whether bytes between them were dropped.
 */
#include "CLI/OutputTail.h"

namespace {

bool isContinuation(char byte)
{
    return (uchar(byte) & 0xC0) == 0x80;
}

} // namespace

void OutputTail::append(const QByteArray &chunk)
{
    m_total += chunk.size();
    qsizetype used = 0;
    if (m_head.size() < headBytes) {
        used = qMin(headBytes - m_head.size(), chunk.size());
        m_head.append(chunk.constData(), used);
    }
    if (used == chunk.size())
        return;
    const qsizetype rest = chunk.size() - used;
    if (rest >= tailBytes) {
        // Older tail bytes are all out of range now, and right() cannot reach back into bytes the
        // head took.
        m_tail = chunk.right(tailBytes);
        return;
    }
    m_tail.append(chunk.constData() + used, rest);
    if (m_tail.size() > 2 * tailBytes)
        m_tail.remove(0, m_tail.size() - tailBytes);
}

QByteArray OutputTail::text() const
{
    // Up to this total the tail has never lost a byte, so the two join without a gap.
    if (m_total <= headBytes + tailBytes)
        return m_head + m_tail;
    // Whole characters only: the head ends before a character the cut split,
    // the tail starts after one.
    qsizetype headEnd = m_head.size();
    qsizetype lead = headEnd;
    while (lead > 0 && headEnd - lead < 3 && isContinuation(m_head.at(lead - 1)))
        --lead;
    if (lead > 0) {
        const uchar first = uchar(m_head.at(lead - 1));
        const qsizetype length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
        // A head ending in E2 82 has two bytes of a three-byte character, so headEnd moves back
        // two.
        if (headEnd - (lead - 1) < length)
            headEnd = lead - 1;
    }
    QByteArray tail = m_tail.right(tailBytes);
    qsizetype tailStart = 0;
    while (tailStart < tail.size() && tailStart < 4 && isContinuation(tail.at(tailStart)))
        ++tailStart;
    // Bytes trimmed at either cut count too; with none, a total of 40000 gives 40000 - 16384 -
    // 16384 = 7232.
    const qint64 leftOut = m_total - headEnd - (tail.size() - tailStart);
    QByteArray text = m_head.left(headEnd);
    if (!text.endsWith('\n'))
        text += '\n';
    text += "[... " + QByteArray::number(leftOut) + " bytes left out ...]\n";
    text.append(tail.constData() + tailStart, tail.size() - tailStart);
    return text;
}
