/*
 * A pull parser over a whole text that is loaded at construction. readFile detects a byte-order
 * mark, converts the input to the parser's character type and leaves it zero-terminated. Each
 * read() scans from the cursor P to the next node and records its type, NodeName and Attributes,
 * which the getters return until the next call. Text, closing tags, declarations, comments, CDATA
 * and opening tags each have a parse method that moves P past its construct; text that ends inside
 * one sets CutShort and logs a warning. An empty element is reported as two nodes, the element and
 * then its end.
 */
#pragma once
// The XML pull parser, over the character type it hands out. Only CXMLReader.cpp instantiates it.
#include "ostrel/core/SAllocator.h"
#include "ostrel/core/fast_atof.h"
#include "ostrel/io/IXMLReader.h"
#include "ostrel/os/Printer.h"
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ostrel
{
namespace io
{
// 32-bit input is used in place by the wide reader.
static_assert(sizeof(wchar_t) == 4, "the wide XML reader needs 4-byte characters");

template <class char_type, class superclass>
class CXMLReaderImpl : public IOstrelXMLReader<char_type, superclass>
{
public:
    typedef std::basic_string<char_type, std::char_traits<char_type>, core::SAllocator<char_type>>
        string_type;

    explicit CXMLReaderImpl(IFileReadCallBack* callback)
        : RawBlock(nullptr), Converted(nullptr), P(nullptr), TextBegin(nullptr), TextSize(0),
          CurrentNodeType(EXN_NONE), SourceFormat(ETF_ASCII), TargetFormat(ETF_ASCII), IsEmptyElement(false),
          Finished(false)
    {
        TargetFormat = sizeof(char_type) == 1 ? ETF_UTF8 : ETF_UTF32_LE;
        readFile(callback);
        createSpecialCharacterList();
        // If the file could not be loaded, TextBegin stays null and read() returns false at once.
        P = TextBegin;
    }

    ~CXMLReaderImpl() override
    {
        delete[] RawBlock;
        delete[] Converted;
    }

    bool read() override
    {
        // This is the second half of an empty element: "<a/>" is first reported as EXN_ELEMENT,
        // and this call then reports its EXN_ELEMENT_END with the same name and no attributes,
        // without moving the cursor.
        if (CurrentNodeType == EXN_ELEMENT && IsEmptyElement)
        {
            CurrentNodeType = EXN_ELEMENT_END;
            IsEmptyElement = false;
            Attributes.clear();
            return true;
        }
        // Either the size-derived limit or a zero character ends the input.
        if (Finished || !TextBegin || P >= TextBegin + TextSize - 1 || *P == 0) return false;
        return parseCurrentNode();
    }

    EXML_NODE getNodeType() const override { return CurrentNodeType; }
    int getAttributeCount() const override { return static_cast<int>(Attributes.size()); }

    const char_type* getAttributeName(int idx) const override
    {
        if (idx < 0 || idx >= getAttributeCount()) return nullptr;
        return Attributes[static_cast<size_t>(idx)].Name.c_str();
    }

    const char_type* getAttributeValue(int idx) const override
    {
        if (idx < 0 || idx >= getAttributeCount()) return nullptr;
        return Attributes[static_cast<size_t>(idx)].Value.c_str();
    }

    const char_type* getAttributeValue(const char_type* name) const override
    {
        const SAttribute* a = getAttributeByName(name);
        return a ? a->Value.c_str() : nullptr;
    }

    const char_type* getAttributeValueSafe(const char_type* name) const override
    {
        const SAttribute* a = getAttributeByName(name);
        return a ? a->Value.c_str() : EmptyString.c_str();
    }

    int getAttributeValueAsInt(const char_type* name) const override
    {
        // The value is read as a float and then clamped by toInt, so "3.9" gives 3 and "1e12"
        // gives INT_MAX.
        return toInt(getAttributeValueAsFloat(name));
    }
    int getAttributeValueAsInt(int idx) const override { return toInt(getAttributeValueAsFloat(idx)); }

    float getAttributeValueAsFloat(const char_type* name) const override
    {
        const SAttribute* a = getAttributeByName(name);
        if (!a) return 0.f;
        const core::stringc c = narrow(a->Value);
        return static_cast<float>(std::strtod(c.c_str(), nullptr));
    }

    float getAttributeValueAsFloat(int idx) const override
    {
        const char_type* v = getAttributeValue(idx);
        if (!v) return 0.f;
        const core::stringc c = narrow(string_type(v));
        return core::fast_atof(c.c_str());
    }

    const char_type* getNodeName() const override { return NodeName.c_str(); }
    const char_type* getNodeData() const override { return NodeName.c_str(); }
    bool isEmptyElement() const override { return IsEmptyElement; }
    bool isCutShort() const override { return CutShort; }
    ETEXT_FORMAT getSourceFormat() const override { return SourceFormat; }
    ETEXT_FORMAT getParserFormat() const override { return TargetFormat; }

private:
    struct SAttribute
    {
        string_type Name;
        string_type Value;
    };

    static void malformed(const char* what) { os::Printer::log(what, ELL_WARNING); }
    void cutShort(const char* what)
    {
        CutShort = true;
        malformed(what);
    }

    static bool isWhitespace(char_type c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    static int toInt(float f)
    {
        // Out-of-range values are clamped: converting them directly is undefined.
        if (std::isnan(f)) return 0;
        // 2147483648.f is 2^31, the first float above INT_MAX; anything at or beyond it clamps.
        if (f >= 2147483648.f) return INT_MAX;
        if (f <= -2147483648.f) return INT_MIN;
        return static_cast<int>(f);
    }

    // Only the low 8 bits of each character are kept, so ASCII digits reach the numeric
    // conversions unchanged.
    static core::stringc narrow(const string_type& s)
    {
        core::stringc out;
        out.reserve(s.size());
        for (char_type c : s)
            out += static_cast<c8>(static_cast<u32>(c) & 0xFFu);
        return out;
    }

    const SAttribute* getAttributeByName(const char_type* name) const
    {
        if (!name) return nullptr;
        const string_type n(name);
        // With duplicate attribute names, the first one in the tag wins.
        for (const SAttribute& a : Attributes)
            if (a.Name == n) return &a;
        return nullptr;
    }

    bool parseCurrentNode()
    {
        const char_type* start = P;
        // Text before the next '<' is returned as its own node, leaving P on the '<' so the
        // following read() parses the tag.
        while (*P != '<' && *P)
            ++P;
        if (!*P)
        {
            // Text after the last tag is not reported; say so when it was more than white space.
            for (const char_type* q = start; q != P; ++q)
                if (!isWhitespace(*q))
                {
                    malformed("XML text ends without a tag after its last text");
                    break;
                }
            Finished = true;
            return false;
        }
        // When setText skips a short whitespace run, this same call goes on to parse the tag.
        if (P != start && setText(start, P)) return true;

        ++P;
        switch (*P)
        {
        case '/':
            parseClosingXMLElement();
            break;
        case '?':
            ignoreDefinition();
            break;
        case '!':
            // "<![" is tried as CDATA, and any other "<!" construct is treated as a comment.
            if (!parseCDATA()) parseComment();
            break;
        default:
            parseOpeningXMLElement();
            break;
        }
        return true;
    }

    // False when the characters are one or two whitespace characters, which are skipped.
    bool setText(const char_type* start, const char_type* end)
    {
        // Only runs shorter than three characters are checked: "\n\t" is skipped, while "\n  " or
        // any run with a visible character becomes an EXN_TEXT node with its entities decoded.
        if (end - start < 3)
        {
            bool allWhite = true;
            for (const char_type* q = start; q != end; ++q)
                if (!isWhitespace(*q)) allWhite = false;
            if (allWhite) return false;
        }
        NodeName = replaceSpecialCharacters(string_type(start, end));
        CurrentNodeType = EXN_TEXT;
        return true;
    }

    void ignoreDefinition()
    {
        CurrentNodeType = EXN_UNKNOWN;
        // Skips to the first '>' after "<?", so the whole declaration, attributes included, passes
        // as one EXN_UNKNOWN node.
        while (*P && *P != '>')
            ++P;
        if (*P)
            ++P;
        else
            cutShort("XML declaration not closed before the end of the text");
    }

    void parseComment()
    {
        CurrentNodeType = EXN_COMMENT;
        const char_type* lt = P - 1;
        ++P; // past the '!'
        // Counts nested angle brackets from "<!", so a '>' that closes an inner "<...>" does not
        // end the comment.
        int count = 1;
        while (*P && count)
        {
            if (*P == '>')
                --count;
            else if (*P == '<')
                ++count;
            ++P;
        }
        // From just past "<!--" to just before "-->"; constructs too short for that ("<!>") give an empty
        // name, and a comment cut off by the end of the text runs to that end.
        const char_type* from = lt + 4;
        // For "<!--ab-->", lt is 0 and from is 4, and the loop leaves P at 9, just past '>'; so to
        // is 6 and the name is "ab".
        const char_type* to = count == 0 ? P - 3 : P;
        if (count != 0)
            cutShort("XML comment not closed before the end of the text");
        else if (to < from)
            malformed("XML comment too short");
        if (from > P) from = P;
        NodeName = to > from ? string_type(from, to) : string_type();
    }

    bool parseCDATA()
    {
        if (P[1] != '[') return false;
        CurrentNodeType = EXN_CDATA;
        // Steps over the eight characters from '!' through the second '[', so P lands on the first
        // content character.
        for (int i = 0; i < 8 && *P; ++i)
            ++P;
        if (!*P)
        {
            cutShort("XML CDATA section cut off by the end of the text");
            return true;
        }
        const char_type* cDataBegin = P;
        for (const char_type* c = P; *c; ++c)
        {
            // The content ends at the first "]]>"; c - 2 excludes the brackets, and parsing
            // resumes after the '>'.
            if (*c == '>' && c - cDataBegin >= 2 && c[-1] == ']' && c[-2] == ']')
            {
                NodeName = string_type(cDataBegin, c - 2);
                P = c + 1;
                return true;
            }
        }
        cutShort("XML CDATA section not closed before the end of the text");
        NodeName.clear();
        // The cursor moves to the end, so the next read() finds no more input.
        while (*P)
            ++P;
        return true;
    }

    void parseClosingXMLElement()
    {
        CurrentNodeType = EXN_ELEMENT_END;
        IsEmptyElement = false;
        Attributes.clear();
        ++P;
        const char_type* begin = P;
        while (*P && *P != '>')
            ++P;
        // The name runs up to '>' as written, including any white space before it.
        NodeName = string_type(begin, P);
        if (*P)
            ++P;
        else
            cutShort("XML closing tag not closed before the end of the text");
    }

    void parseOpeningXMLElement()
    {
        CurrentNodeType = EXN_ELEMENT;
        IsEmptyElement = false;
        Attributes.clear();

        const char_type* startName = P;
        // The name ends at white space, '>' or the end of the text; a '/' directly after it stays
        // in the name and is removed below.
        while (*P && *P != '>' && !isWhitespace(*P))
            ++P;
        const char_type* endName = P;

        while (*P && *P != '>')
        {
            if (isWhitespace(*P))
            {
                ++P;
                continue;
            }
            // A '/' among the attributes marks the element empty and stops attribute parsing; the
            // '>' after it is consumed below.
            if (*P == '/')
            {
                IsEmptyElement = true;
                ++P;
                break;
            }
            const char_type* attributeNameBegin = P;
            while (*P && *P != '=' && !isWhitespace(*P))
                ++P;
            const char_type* attributeNameEnd = P;
            // Everything between the name and the first quote is skipped, '=' and spaces included.
            // Either quote kind opens a value, and the same kind must close it.
            while (*P && *P != '"' && *P != '\'')
                ++P;
            if (!*P)
            {
                cutShort("XML attribute without a quoted value before the end of the text");
                // Finished stops later read() calls from parsing past the broken tag.
                Finished = true;
                return;
            }
            const char_type quote = *P;
            ++P;
            const char_type* valueBegin = P;
            while (*P && *P != quote)
                ++P;
            if (!*P)
            {
                cutShort("XML attribute value not closed before the end of the text");
                Finished = true;
                return;
            }
            SAttribute a;
            a.Name = string_type(attributeNameBegin, attributeNameEnd);
            a.Value = replaceSpecialCharacters(string_type(valueBegin, P));
            Attributes.push_back(a);
            ++P;
        }

        // Handles "<br/>", where the slash was scanned as part of the name: the element is marked
        // empty and the slash is dropped from NodeName.
        if (endName > startName && endName[-1] == '/')
        {
            IsEmptyElement = true;
            --endName;
        }
        NodeName = string_type(startName, endName);
        if (*P == '>')
            ++P;
        else if (!*P)
            cutShort("XML tag not closed before the end of the text");
    }

    string_type replaceSpecialCharacters(const string_type& origstr) const
    {
        size_t pos = origstr.find('&');
        if (pos == string_type::npos) return origstr;
        string_type newstr;
        size_t oldPos = 0;
        const size_t size = origstr.size();
        // An '&' among the last two characters cannot start an entity, so it is copied unchanged
        // with the rest of the text.
        while (pos != string_type::npos && pos + 2 < size)
        {
            bool matched = false;
            for (const string_type& entry : SpecialCharacters)
            {
                // Each entry is the replacement character followed by the entity name without its
                // '&'. "<lt;" turns "a&lt;b" into "a<b", with oldPos moving to 5, just past the
                // ';'.
                const size_t len = entry.size() - 1;
                if (origstr.compare(pos + 1, len, entry, 1, len) == 0)
                {
                    newstr.append(origstr, oldPos, pos - oldPos);
                    newstr += entry[0];
                    oldPos = pos + entry.size();
                    matched = true;
                    break;
                }
            }
            // An unknown entity keeps its '&' and scanning resumes right after it, so "&x;" passes
            // through unchanged.
            if (!matched)
            {
                newstr.append(origstr, oldPos, pos - oldPos + 1);
                oldPos = pos + 1;
            }
            if (oldPos >= size) break;
            pos = origstr.find('&', oldPos);
        }
        if (oldPos < size) newstr.append(origstr, oldPos, string_type::npos);
        return newstr;
    }

    void createSpecialCharacterList()
    {
        static const char* const list[] = {"&amp;", "<lt;", ">gt;", "\"quot;", "'apos;"};
        for (const char* s : list)
        {
            string_type e;
            for (const char* q = s; *q; ++q)
                e += static_cast<char_type>(*q);
            SpecialCharacters.push_back(e);
        }
    }

    static u32 unit32(const u8* b, size_t k)
    {
        u32 v;
        std::memcpy(&v, b + 4 * k, 4);
        return v;
    }
    static u16 unit16(const u8* b, size_t k)
    {
        u16 v;
        std::memcpy(&v, b + 2 * k, 2);
        return v;
    }

    void readFile(IFileReadCallBack* callback)
    {
        if (!callback) return;
        const int size = callback->getSize();
        if (size < 0 || size > INT_MAX - 64) return;
        const size_t n = static_cast<size_t>(size);
        // Room for the data, the four zero bytes after it, and one more zero unit so that every conversion
        // below reads only zeroed memory past the data.
        const size_t units = (n + 7) / 4 + 1;
        // For n = 10, units is 17 / 4 + 1 = 5, which is 20 zeroed bytes: 10 of data and 10 of
        // zeros. The zero fill supplies every terminator the conversions below depend on.
        wchar_t* block = new wchar_t[units]();
        u8* bytes = reinterpret_cast<u8*>(block);
        // An empty file or a failed read leaves TextBegin null, so read() reports nothing.
        if (n == 0 || callback->read(bytes, size) <= 0)
        {
            delete[] block;
            return;
        }

        // The marks are checked UTF-32 first, because the UTF-32 little-endian mark begins with
        // the UTF-16 little-endian one. For a short file the bytes past the data are zero, so
        // these reads stay inside the block.
        if (bytes[0] == 0x00 && bytes[1] == 0x00 && bytes[2] == 0xFE && bytes[3] == 0xFF)
            SourceFormat = ETF_UTF32_BE;
        else if (bytes[0] == 0xFF && bytes[1] == 0xFE && bytes[2] == 0x00 && bytes[3] == 0x00)
            SourceFormat = ETF_UTF32_LE;
        else if (bytes[0] == 0xFE && bytes[1] == 0xFF)
            SourceFormat = ETF_UTF16_BE;
        else if (bytes[0] == 0xFF && bytes[1] == 0xFE)
            SourceFormat = ETF_UTF16_LE;
        else
            SourceFormat = ETF_ASCII;

        // Big-endian input is byte-swapped in place, starting after the mark at unit 0 and
        // stopping at the first zero unit, which the zeroed tail guarantees.
        if (SourceFormat == ETF_UTF32_BE)
            for (size_t k = 1; unit32(bytes, k) != 0; ++k)
            {
                u8* u = bytes + 4 * k;
                std::swap(u[0], u[3]);
                std::swap(u[1], u[2]);
            }
        else if (SourceFormat == ETF_UTF16_BE)
            for (size_t k = 1; unit16(bytes, k) != 0; ++k)
                std::swap(bytes[2 * k], bytes[2 * k + 1]);

        const bool utf32 = SourceFormat == ETF_UTF32_BE || SourceFormat == ETF_UTF32_LE;
        const bool utf16 = SourceFormat == ETF_UTF16_BE || SourceFormat == ETF_UTF16_LE;
        // When the input already matches the parser's character type, it is used in place;
        // TextBegin skips the UTF-32 mark, and RawBlock keeps ownership for the destructor.
        if (sizeof(char_type) == 4 && utf32)
        {
            RawBlock = block;
            TextBegin = reinterpret_cast<char_type*>(block) + 1;
            TextSize = static_cast<int>((n + 4) / 4);
            return;
        }
        if (sizeof(char_type) == 1 && !utf32 && !utf16)
        {
            RawBlock = block;
            TextBegin = reinterpret_cast<char_type*>(bytes);
            TextSize = static_cast<int>(n + 4);
            return;
        }

        // count covers the data units plus the zero padding. UTF-16 and UTF-32 units are read from
        // unit 1 to skip the mark, while 8-bit input has no mark and starts at byte 0.
        size_t count;
        if (utf32)
            count = (n + 4) / 4;
        else if (utf16)
            count = (n + 4) / 2;
        else
            count = n + 4;
        // One extra unit holds a terminator, even if the copied range ends without a zero.
        Converted = new char_type[count + 1];
        for (size_t k = 0; k < count; ++k)
        {
            if (utf32)
                Converted[k] = static_cast<char_type>(unit32(bytes, k + 1) & 0xFFu); // narrow reader only
            else if (utf16)
                Converted[k] = sizeof(char_type) == 1 ? static_cast<char_type>(unit16(bytes, k + 1) & 0xFFu)
                                                      : static_cast<char_type>(unit16(bytes, k + 1));
            else
                Converted[k] = static_cast<char_type>(static_cast<s8>(bytes[k]));
        }
        Converted[count] = 0;
        // The raw block is freed once converted, and the destructor frees Converted.
        delete[] block;
        TextBegin = Converted;
        TextSize = static_cast<int>(count);
    }

    // RawBlock or Converted owns the text TextBegin points into, never both; neither does when
    // loading failed.
    wchar_t* RawBlock;
    char_type* Converted;
    const char_type* P;
    const char_type* TextBegin;
    int TextSize;
    EXML_NODE CurrentNodeType;
    ETEXT_FORMAT SourceFormat;
    ETEXT_FORMAT TargetFormat;
    string_type NodeName;
    string_type EmptyString;
    bool IsEmptyElement;
    // Set when the text ended inside a construct: every later read() reports no more nodes.
    bool Finished;
    // Never cleared once set: it records that some construct ran into the end of the text.
    bool CutShort = false;
    core::vector<string_type> SpecialCharacters;
    core::vector<SAttribute> Attributes;
};
} // namespace io
} // namespace ostrel
