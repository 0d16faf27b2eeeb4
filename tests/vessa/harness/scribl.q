-- What the styled text plug-in's tests send besides the plug-in's own classes.

-- An importer whose SNIFF answers an INTEGER instead of a BOOLEAN.
object oOddSniffer is ANY has
    SNIFF(bytes, count) do result := 7; end;
end;
