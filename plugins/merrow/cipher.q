-- The Blowfish block cipher, one 64-bit block at a time, with the key set last.

class cMW_Crypto has
    -- ARRAY: what the natives handed back by AUXDATAAPPEND since it was last emptied.
    AUXDATA;
    -- BOOLEAN: the cipher passes its self-test (which leaves its own key set).
    DOCTEST() external "Crypto_DoCTest";
    -- Appends the texts of the two halves of the decrypted block (left, right: INTEGERs).
    DECRYPTAUX(left, right) external "Crypto_DecryptAUX";
    -- Appends the two INTEGER halves of the encrypted block of texts left and right (up to
    -- 4 bytes each).
    ENCRYPTAUX(left, right) external "Crypto_EncryptAUX";
    -- Sets the key: the bytes of the STRING key (at most 56) before its first zero byte.
    INITIALIZEKEYAUX(key) external "Crypto_InitializeKey";
    AUXDATAAPPEND(value) use row; do
        row := self.AUXDATA;
        if row = void then self.AUXDATA := [value]; else self.AUXDATA := row + [value]; end;
    end;
end;

object oMW_Crypto is cMW_Crypto end;
