-- The HTML and RTF importers: PARSE fills a field from a document's bytes; SNIFF tells
-- whether bytes begin like such a document (BOOLEAN).

class cHTMLParser is ANY; has
    PARSE(bytes, count, field) external "oHTMLParserParse";
    SNIFF(bytes, ...) external "oHTMLParserSniff";
end;

class cRTFParser is ANY; has
    PARSE(bytes, count, field) external "oRTFParserParse";
    SNIFF(bytes, ...) external "oRTFParserSniff";
end;

object oHTMLParser is cHTMLParser end;
object oRTFParser is cRTFParser end;
