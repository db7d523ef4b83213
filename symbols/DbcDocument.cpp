/*
 * Loads a DBC file as pieces, one per statement with the blanks that follow it, plus a head piece
 * for the text before the first statement, and writes them back. Load keeps each statement both as
 * UTF-8 text and as its original bytes. Save writes the original bytes of every piece not made
 * anew, so untouched statements come back unchanged. SetMessage, RemoveMessage and FromModel
 * change pieces through InsertionPoint, Insert and Erase. These place new statements by section
 * rank and move the blank lines that close a section, so the file's spacing survives edits.
 */
#include "symbols/DbcDocument.h"

#include "platform/TextCodec.h"
#include "platform/Translatable.h"
#include "symbols/DbcTokenizer.h"

#include <algorithm>
#include <array>

namespace canrx::dbc {

namespace {

// The characters that go to a piece's tail rather than its body.
constexpr std::string_view Blanks = " \t\r\n\f\v";

// Where a statement of each keyword goes in a file that has none of its kind yet: the
// order in which tools write a file's sections.
int SectionRank(std::string_view keyword)
{
    // An empty keyword, which is the head piece's, ranks -1 and so comes before every section. A
    // keyword not listed ranks after all of them; SIG_GROUP_, for example, gets 16.
    static constexpr std::array<std::string_view, 15> order = {
        "VERSION", "NS_", "BS_", "BU_", "VAL_TABLE_", "BO_", "BO_TX_BU_", "EV_", "CM_", "BA_DEF_",
        "BA_DEF_DEF_", "BA_", "VAL_", "SIG_VALTYPE_", "SG_MUL_VAL_"};
    if (keyword.empty())
        return -1;
    const auto found = std::find(order.begin(), order.end(), keyword);
    return found == order.end() ? static_cast<int>(order.size()) + 1 : static_cast<int>(found - order.begin());
}

// The keyword of each statement kind a message makes, used to place one the file has none of. A
// cycle time is written as a BA_ statement.
std::string_view KeywordOf(MessagePart part)
{
    switch (part) {
    case MessagePart::Definition: return "BO_";
    case MessagePart::Comment: return "CM_";
    case MessagePart::Values: return "VAL_";
    case MessagePart::ValueType: return "SIG_VALTYPE_";
    case MessagePart::MuxValues: return "SG_MUL_VAL_";
    case MessagePart::Transmitters: return "BO_TX_BU_";
    case MessagePart::CycleTime: return "BA_";
    case MessagePart::None: break;
    }
    return {};
}

// Counts newlines only, so "\r\n" and "\n" each count as one line end.
std::size_t LineEnds(std::string_view blanks)
{
    return static_cast<std::size_t>(std::count(blanks.begin(), blanks.end(), '\n'));
}

// A signal group's statement with its signals renamed, and those gone left out.
template <typename NewName>
std::string GroupFollowingSignals(const std::string& group, const NewName& newName)
{
    // Everything up to the ':' is kept as written. The names that follow are then renamed or left
    // out up to the first token that is not a name, and ';' closes the statement. With B gone,
    // "SIG_GROUP_ 100 G 1 : A B;" becomes "SIG_GROUP_ 100 G 1 : A;", and a statement without ':'
    // is returned unchanged.
    DbcTokenizer tokens(group);
    Token token;
    do
        token = tokens.Next();
    while (token.kind != TokenKind::End && !token.IsMark(':'));
    if (token.kind == TokenKind::End)
        return group;
    std::string body = group.substr(0, token.offset + 1);
    while ((token = tokens.Next()).kind == TokenKind::Name)
        if (const std::optional<std::string> name = newName(std::string(token.text)))
            body += " " + *name;
    return body + ";";
}

} // namespace

Result DbcDocument::Load(std::string_view bytes, DbcDocument& document, Warnings& warnings)
{
    DbcTextConversion conversion;
    std::string storage;
    // The text is UTF-8 whatever the file's character set, and conversion maps its offsets back to
    // the file's bytes.
    const std::string_view text = DbcTextAsUtf8(bytes, storage, conversion);
    DbcModel model;
    // On a parse failure the document passed in is left as it was; it is replaced only at the end.
    if (Result parsed = ParseDbcText(text, model, warnings); !parsed)
        return parsed;
    DbcDocument loaded;
    loaded.m_windows1252 = conversion.Windows1252();
    // byteOrderMark is the mark's length, and the mark's bytes are written back first on save.
    loaded.m_byteOrderMark = std::string(bytes.substr(0, conversion.byteOrderMark));
    // A single "\r\n" anywhere makes every new statement end its lines with "\r\n".
    loaded.m_lineEnd = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    const std::vector<std::size_t>& offsets = model.statementOffsets;
    loaded.m_pieces.reserve(offsets.size() + 1);
    // The text before the first statement, or the whole text when there is none, goes in the tail
    // of a head piece whose body is empty.
    loaded.m_pieces.push_back({{}, {}, std::string(text.substr(0, offsets.empty() ? text.size() : offsets[0])), {}});
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const std::size_t end = i + 1 < offsets.size() ? offsets[i + 1] : text.size();
        const std::string_view statement = text.substr(offsets[i], end - offsets[i]);
        // The body ends at the last non-blank character, and the rest up to the next statement
        // becomes the tail.
        const std::size_t bodyLength = statement.find_last_not_of(Blanks) + 1;
        Piece piece;
        piece.body = std::string(statement.substr(0, bodyLength));
        // bodyBytes are cut from the original bytes, so Save can write an unedited statement in
        // its own character set.
        const std::size_t firstByte = conversion.ByteOffset(offsets[i]);
        piece.bodyBytes = std::string(bytes.substr(firstByte, conversion.ByteOffset(offsets[i] + bodyLength) - firstByte));
        piece.tail = std::string(statement.substr(bodyLength));
        piece.subject = SubjectOf(piece.body);
        loaded.m_pieces.push_back(std::move(piece));
    }
    // The offsets point into the converted text, which is not kept past Load.
    model.statementOffsets.clear();
    loaded.m_model = std::move(model);
    document = std::move(loaded);
    return Result::Success();
}

DbcDocument DbcDocument::FromModel(const DbcModel& model, std::string_view lineEnd)
{
    DbcDocument document;
    document.m_lineEnd = std::string(lineEnd);
    document.m_model = model;
    // Messages are added one at a time below through SetMessage, which puts each one back into the
    // model, so they are cleared from the copy first.
    document.m_model.messages.clear();
    document.m_model.statementOffsets.clear();
    for (std::string& statement : HeadStatements(model, lineEnd)) {
        Piece piece;
        piece.subject = SubjectOf(statement);
        piece.body = std::move(statement);
        // Each head statement is followed by a blank line.
        piece.tail = document.m_lineEnd + document.m_lineEnd;
        piece.madeAnew = true;
        document.m_pieces.push_back(std::move(piece));
    }
    // With no replacing id, all of a message's statements go in at their sections' insertion
    // points.
    for (const auto& message : model.messages)
        document.SetMessage(std::nullopt, message);
    for (std::string& comment : NetworkComments(model, lineEnd))
        document.Insert(document.InsertionPoint("CM_"), std::move(comment));
    return document;
}

const DbcMessage* DbcDocument::FindMessage(uint32_t id) const
{
    const auto found = std::find_if(m_model.messages.begin(), m_model.messages.end(),
                                    [id](const DbcMessage& message) { return message.id == id; });
    return found == m_model.messages.end() ? nullptr : &*found;
}

void DbcDocument::SetMessage(std::optional<uint32_t> replacing, DbcMessage message, const SignalRenames& renames)
{
    std::vector<DbcStatementTexts> made = MessageStatements(message, m_lineEnd);
    // Renames apply first, and the last pair for a name wins. The result is kept only if the new
    // message has a signal of that name, so a reference to a removed signal yields nullopt.
    const auto newName = [&](const std::string& name) -> std::optional<std::string> {
        std::string renamed = name;
        for (const auto& [from, to] : renames)
            if (from == name)
                renamed = to;
        const bool kept = std::any_of(message.signals.begin(), message.signals.end(),
                                      [&](const DbcSignal& signal) { return signal.name == renamed; });
        return kept ? std::optional<std::string>(renamed) : std::nullopt;
    };

    std::vector<Piece> pieces;
    pieces.reserve(m_pieces.size() + made.size());
    // Records, for each message part, whether that part's made statements have already taken the
    // place of the old ones.
    std::array<bool, 8> placed{};
    for (Piece& piece : m_pieces) {
        const StatementSubject& subject = piece.subject;
        // Pieces of other messages stay as they are, and so does every piece when a message is
        // only being added.
        if (!replacing || subject.messageId != replacing) {
            pieces.push_back(std::move(piece));
            continue;
        }
        if (subject.part != MessagePart::None) {
            const auto part = static_cast<std::size_t>(subject.part);
            std::size_t fresh = 0;
            // The first old statement of a part is replaced by all made statements of that part.
            // Later old statements of the same part are dropped.
            if (!placed[part]) {
                placed[part] = true;
                for (const auto& statement : made) {
                    if (statement.part != subject.part)
                        continue;
                    Piece madePiece;
                    madePiece.body = statement.text;
                    madePiece.subject = SubjectOf(madePiece.body);
                    madePiece.tail = m_lineEnd;
                    madePiece.madeAnew = true;
                    pieces.push_back(std::move(madePiece));
                    ++fresh;
                }
            }
            // The last made statement takes the old one's tail. When nothing was made for the
            // part, the dropped statement's tail goes to the piece before it if it has more line
            // ends, as Erase does.
            if (fresh > 0)
                pieces.back().tail = piece.tail;
            else if (!pieces.empty() && LineEnds(piece.tail) > LineEnds(pieces.back().tail))
                pieces.back().tail = piece.tail;
            continue;
        }
        // A statement that only refers to the message or one of its signals.
        std::optional<std::string> signal;
        // A statement about a signal the new message no longer has is dropped.
        if (!subject.signalName.empty() && !(signal = newName(subject.signalName)))
            continue;
        std::string body = piece.body;
        if (signal && *signal != subject.signalName)
            body.replace(subject.signalOffset, subject.signalLength, *signal);
        // Reached only with a replacing id, because pieces were passed over above when there is
        // none.
        if (message.id != *replacing)
            body.replace(subject.idOffset, subject.idLength, std::to_string(message.id));
        if (subject.keyword == "SIG_GROUP_")
            body = GroupFollowingSignals(body, newName);
        // A piece is marked made anew only when its text changed, so an untouched reference keeps
        // its original bytes.
        if (body != piece.body) {
            piece.body = std::move(body);
            piece.subject = SubjectOf(piece.body);
            piece.madeAnew = true;
        }
        pieces.push_back(std::move(piece));
    }
    m_pieces = std::move(pieces);
    // Parts the old message had no statement of, which is every part for an added message, go in
    // at their section's insertion point.
    for (auto& statement : made)
        if (!placed[static_cast<std::size_t>(statement.part)])
            Insert(InsertionPoint(KeywordOf(statement.part)), std::move(statement.text));
    if (message.cycleTime != 0)
        EnsureCycleTimeDefinition();

    // With no replacing id nothing matches, and the message is appended.
    const auto old = std::find_if(m_model.messages.begin(), m_model.messages.end(),
                                  [&](const DbcMessage& kept) { return replacing && kept.id == *replacing; });
    if (old != m_model.messages.end())
        *old = std::move(message);
    else
        m_model.messages.push_back(std::move(message));
}

void DbcDocument::RemoveMessage(uint32_t id)
{
    // Walks from the end, so erasing a piece does not shift the ones still to be visited.
    for (std::size_t i = m_pieces.size(); i-- > 0;)
        if (m_pieces[i].subject.messageId == id)
            Erase(i);
    m_model.messages.erase(std::remove_if(m_model.messages.begin(), m_model.messages.end(),
                                          [id](const DbcMessage& message) { return message.id == id; }),
                           m_model.messages.end());
}

Result DbcDocument::Save(std::string& bytes) const
{
    // On failure, bytes holds only the pieces written before the one that could not be encoded.
    bytes = m_byteOrderMark;
    for (const Piece& piece : m_pieces) {
        if (!piece.madeAnew) {
            bytes += piece.bodyBytes;
        } else if (!m_windows1252) {
            bytes += piece.body;
        } else if (const auto encoded = Utf8ToWindows1252(piece.body)) {
            bytes += *encoded;
        } else {
            // The message shows at most the first 120 bytes of the statement, with control
            // characters escaped.
            return Result::Failure(Substituted(
                Translated("DbcDocument", "the file is written in Windows-1252, which has no place for a character "
                                          "of this statement: %1"),
                {EscapeControlCharacters(piece.body.substr(0, 120))}));
        }
        bytes += piece.tail;
    }
    return Result::Success();
}

std::size_t DbcDocument::InsertionPoint(std::string_view keyword) const
{
    // Goes after the last statement of the same keyword, else after the last one whose section
    // ranks no later, else at the start. The head piece counts as earlier, since it ranks -1. The
    // first VAL_ in a file of BO_, CM_ and BA_ statements goes after the last of those.
    const int rank = SectionRank(keyword);
    std::optional<std::size_t> sameKind;
    std::optional<std::size_t> earlierSection;
    for (std::size_t i = 0; i < m_pieces.size(); ++i) {
        const std::string& found = m_pieces[i].subject.keyword;
        if (found == keyword)
            sameKind = i;
        else if (SectionRank(found) <= rank)
            earlierSection = i;
    }
    if (sameKind)
        return *sameKind + 1;
    return earlierSection ? *earlierSection + 1 : 0;
}

void DbcDocument::Insert(std::size_t at, std::string body)
{
    Piece piece;
    piece.subject = SubjectOf(body);
    piece.body = std::move(body);
    piece.madeAnew = true;
    // The new statement takes the blank lines that closed the section.
    const bool definition = piece.subject.keyword == "BO_";
    // Message definitions are kept a blank line apart, and other statements one line end apart.
    const std::string separator = definition ? m_lineEnd + m_lineEnd : m_lineEnd;
    if (at == 0) {
        piece.tail = separator;
    } else {
        // When the previous piece's tail has more line ends than the separator, that tail moves to
        // the new piece and the previous piece gets the separator. A tail of "\n\n\n" before an
        // inserted CM_ thus ends up after it, leaving "\n" behind. A head piece with an empty body
        // keeps its tail, which holds the file's leading text.
        piece.tail = LineEnds(m_pieces[at - 1].tail) > LineEnds(separator) ? m_pieces[at - 1].tail : separator;
        m_pieces[at - 1].tail = at - 1 == 0 && m_pieces[0].body.empty() ? m_pieces[0].tail : separator;
    }
    m_pieces.insert(m_pieces.begin() + static_cast<std::ptrdiff_t>(at), std::move(piece));
}

void DbcDocument::EnsureCycleTimeDefinition()
{
    const bool defined = std::any_of(m_pieces.begin(), m_pieces.end(), [](const Piece& piece) {
        return piece.subject.keyword == "BA_DEF_" && piece.subject.attributeName == CycleTimeAttributeName;
    });
    // Inserted only when absent; a BA_DEF_ of the cycle time attribute already in the file is left
    // as it is.
    if (!defined)
        Insert(InsertionPoint("BA_DEF_"), CycleTimeDefinition());
}

void DbcDocument::Erase(std::size_t at)
{
    // A removed section's closing blank lines stay behind: the tail passes to the previous piece
    // when it has more line ends.
    if (at > 0 && LineEnds(m_pieces[at].tail) > LineEnds(m_pieces[at - 1].tail))
        m_pieces[at - 1].tail = m_pieces[at].tail;
    m_pieces.erase(m_pieces.begin() + static_cast<std::ptrdiff_t>(at));
}

} // namespace canrx::dbc
