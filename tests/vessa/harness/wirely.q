-- Fields of the internet plug-in tests' script classes (a request recording what DONE
-- reports, an application recording REPORTERROR), named here so that the tests have
-- constants for them.
class cInternetScriptNames is ANY; has
    REPORTS; -- every DONE's [message, error, url], in order
    CODE;
    TEXT;
end;
