-- The field of the internet plug-in tests' recording request (every DONE's [message,
-- error, url], in order), named here so that the tests have a constant for it.
class cInternetScriptNames is ANY; has
    REPORTS;
end;
