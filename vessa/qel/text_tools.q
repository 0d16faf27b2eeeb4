-- The text utilities of the project forms: escapes for the qel and the XML text written,
-- and the rewrite of the XML form into qel source.

object oXGenerator is ANY has
    -- A new STRING: text with the bytes " & ' < > written as XML entities.
    XMLESCAPESTRING(text) external "oXGeneratorXMLEscapeString";
    -- A new STRING: text as the inside of a qel string literal, pure ASCII.
    QELESCAPESTRING(text) external "oXGeneratorQelEscapeString";
end;
