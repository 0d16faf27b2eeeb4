-- Flag words, the hash of the hash tables and a project's base URL.

class cFlaggable has
    -- INTEGER: 32 flag bits.
    FLAGS;
    -- BOOLEAN: FLAGS and mask is not 0.
    GETFLAG(mask) external "cFlaggableGetFlag";
    -- Sets (on true) or clears the bits of mask in FLAGS.
    SETFLAG(mask, on) external "cFlaggableSetFlag";
end;

class cHashTable has
    -- INTEGER from 1 to size: the bucket of the STRING key, whatever the case of its
    -- ASCII letters.
    HASH(key, size) external "cHashTableHash";
end;

class cProject has
    -- STRING ending in "/": where the project's relative URLs start.
    BASEURL;
    -- BASEURL := url up to and including its last "/".
    SETBASEURL(url) external "cProjectSetBaseURL";
end;
