/*
 * The qel grammar: tokens, lexer modes and the LL(1) rules of the language.
 *
 * antlr and dlg (PCCTS 1.33) turn this file into the parser and the scanner at build
 * time. The rule boundaries are part of the language's behaviour: antlr derives every
 * syntax error's expected tokens and every resynchronisation set from them, so each
 * rule stands exactly where the error messages need it.
 *
 * Optional parts come in two shapes. A part with alternatives, one of which may be empty
 * (the "." chain of rExpression6, ":=" of rAssignment, a feature's routine, a vector's
 * elements), checks the token after it: its expected tokens are the first tokens of every
 * alternative and the tokens that may follow. A part with a single alternative never
 * looks past itself, so that a missing "end" or ";" is reported once, by the element
 * that needs it. antlr 1.33MR33 gives every {...} the follow test, so each such part is a
 * rule of its own, or its rule's last element, and the rule holds an OptionalPart: a
 * failed follow test of that rule's own block is then no error and the rule returns.
 *
 * Token numbers are fixed: every token is first declared by name in number order, and
 * the regular expressions of identifiers and numbers come last so that a keyword wins
 * over an identifier of the same text.
 */

#header <<
#include "grammar_actions.h"
>>

#lexclass START

/* Token numbers 2 to 89, in order. */
#token QBLANK "[\ \t]+" << zzskip(); >>
#token QLINE_CRLF "\r\n" << qel::countLine(); zzskip(); >>
#token QLINE_LFCR "\n\r" << qel::countLine(); zzskip(); >>
#token QLINE_END "[\r\n]" << qel::countLine(); zzskip(); >>
#token QCOMMENT "\-\-" << zzmode(QCOMMENT_MODE); zzskip(); >>
#token QSTRING_START "\"" << qel::startString(); zzmode(QSTRING_MODE); zzskip(); >>
#token QTOKEN_STRING
#token "module"
#token "is"
#token "\:"
#token QTOKEN_IDENTIFIER
#token "end"
#token "\;"
#token "import"
#token "export"
#token "include"
#token "use"
#token "class"
#token "has"
#token "program"
#token "object"
#token "with"
#token "\["
#token "\]"
#token "\,"
#token "external"
#token "\("
#token "\)"
#token "\.\.\."
#token "do"
#token "undo"
#token "\:\="
#token "check"
#token "if"
#token "then"
#token QELSE_IF "else[\ \t]*if"
#token QELSE "else[\ \t]*"
#token "redo"
#token "from"
#token "loop"
#token "while"
#token "until"
#token "step"
#token "share"
#token QARGUMENT_AT "argument[\ \t]*\@"
#token "is\?"
#token "has\?"
#token "\."
#token "new"
#token "result"
#token "self"
#token QCOUNT "\#[\ \t]*argument"
#token "\!"
#token "binary"
#token "unary"
#token "and"
#token "\&"
#token "or"
#token "\|"
#token "xor"
#token "\^"
#token "\@"
#token "\="
#token "\<"
#token "\>"
#token "\<\="
#token "\>\="
#token "\<\>"
#token "\+"
#token "\-"
#token "\*"
#token "/"
#token "\%"
#token "not"
#token "\~"
#token QHASH "\#[\ \t]*"
#token "void"
#token "false"
#token "true"
#token QTOKEN_CHARACTER
#token QTOKEN_DECIMAL
#token QTOKEN_HEXADECIMAL
#token QTOKEN_RATIONAL
#token QTOKEN_REAL
#token "\{"
#token "\}"
#token "debug"
#token "release"

/* Literal classes, after the keywords so that keywords win ties. */
#token QTOKEN_IDENTIFIER "[a-z][a-z0-9\?_]*"
#token QTOKEN_DECIMAL "{\-}[0-9]+"
#token QTOKEN_HEXADECIMAL "\$[0-9a-f]+"
#token QTOKEN_RATIONAL "{\-}[0-9]+\:[0-9]+"
#token QTOKEN_REAL "{\-}[0-9]+\.[0-9]+{[e]{[\+\-]}[0-9]+}"
#token QTOKEN_CHARACTER "\'(~[\'\\]|\\[\"\'\\nrt]|\\\$[0-9a-f]+)\'"

/* Token numbers 90 to 101: the inside of a string literal. */
#lexclass QSTRING_MODE
#token QSTRING_END "\"" << qel::endString(); zzmode(START); NLA = QTOKEN_STRING; >>
#token QESCAPE_QUOTE "\\\'" << qel::keepStringByte('\''); >>
#token QESCAPE_DOUBLE_QUOTE "\\\"" << qel::keepStringByte('"'); >>
#token QESCAPE_BACKSLASH "\\\\" << qel::keepStringByte('\\'); >>
#token QESCAPE_BYTE "\\\$[0-9a-f][0-9a-f]" << qel::keepStringByte(qel::escapedByte()); >>
#token QESCAPE_LF "\\n" << qel::keepStringByte(10); >>
#token QESCAPE_CR "\\r" << qel::keepStringByte(13); >>
#token QESCAPE_TAB "\\t" << qel::keepStringByte(9); >>
#token QCONTINUE_CRLF "\\\r\n\t*" << qel::continueString(); >>
#token QCONTINUE_LFCR "\\\n\r\t*" << qel::continueString(); >>
#token QCONTINUE_END "\\[\r\n]\t*" << qel::continueString(); >>
#token QSTRING_BYTES "~[\"\\\t\r\n]+" << qel::keepStringRun(); >>
#token "@" << NLA = 1; >>

/* Token numbers 102 to 105: the rest of a line after "--". */
#lexclass QCOMMENT_MODE
#token QCOMMENT_CRLF "\r\n" << qel::countLine(); zzmode(START); zzskip(); >>
#token QCOMMENT_LFCR "\n\r" << qel::countLine(); zzmode(START); zzskip(); >>
#token QCOMMENT_END "[\r\n]" << qel::countLine(); zzmode(START); zzskip(); >>
#token QCOMMENT_TEXT "~[\r\n]+" << zzskip(); >>
#token "@" << NLA = 1; >>

#lexclass START

/* ---------------------------------------------------------------- modules */

rModule > [qel::ParseNode* module]
  : << qel::ParseNode* object = nullptr; qel::ParseNode* instance = nullptr; >>
    "module"
    ( ( "is" | "\:" ) header:QTOKEN_IDENTIFIER
        rImportBlock rExportBlock rIncludeBlock rGlobalBlock "end" "\;" rUnitList
        << $module = qel::makeModuleNode($header); >>
    | main:QTOKEN_IDENTIFIER << object = fqMakeObject(qel::copyNode($main)); >>
        ( "is" | "\:" ) rInstance > [instance] "\;" rUnitList
        << qel::completeEntity(object, qel::NodeKind::ObjectEntry, instance);
           $module = qel::makeModuleNode($main); >>
    )
    "@"
  ;

/* A further source of a module read as one with its first (qelc): units only. */
rUnitSource : rUnitList "@" ;

rImportBlock : << qel::OptionalPart optional; >> { "import" rImportList } ;
rImportList : ( rImport "\;" )* ;
rImport
  : << qel::ParseNode* name = nullptr; >>
    rName > [name] << qel::importName(name); >>
  | rImportOption
  ;
rImportOption
  : << qel::OptionScope scope; qel::ParseNode* option = nullptr; >>
    rOption > [option] << fqStartOption(option); >> rImportList "end"
  ;

rExportBlock : << qel::OptionalPart optional; >> { "export" rExportList } ;
rExportList : ( rExport "\;" )* ;
rExport
  : << qel::ParseNode* name = nullptr; >>
    rName > [name] << qel::reportMissingSource(name); >>
  | rExportOption
  ;
rExportOption
  : << qel::OptionScope scope; qel::ParseNode* option = nullptr; >>
    rOption > [option] << fqStartOption(option); >> rExportList "end"
  ;

rIncludeBlock : << qel::OptionalPart optional; >> { "include" rIncludeList } ;
rIncludeList : ( rInclude "\;" )* ;
rInclude
  : << qel::ParseNode* name = nullptr; >>
    rName > [name] << qel::reportMissingSource(name); >>
  | rIncludeOption
  ;
rIncludeOption
  : << qel::OptionScope scope; qel::ParseNode* option = nullptr; >>
    rOption > [option] << fqStartOption(option); >> rIncludeList "end"
  ;

rGlobalBlock : << qel::OptionalPart optional; >> { "use" rGlobalList } ;
rGlobalList : ( rGlobal "\;" )* ;
rGlobal
  : name:QTOKEN_IDENTIFIER << fqMakeVariable($name); >>
  | rGlobalOption
  ;
rGlobalOption
  : << qel::OptionScope scope; qel::ParseNode* option = nullptr; >>
    rOption > [option] << fqStartOption(option); >> rGlobalList "end"
  ;

rUnitList : ( rUnitBlock "\;" )* ;
rUnitBlock : rClass | rProgram | rObject | rUnitOption ;
rUnitOption
  : << qel::OptionScope scope; qel::ParseNode* option = nullptr; >>
    rOption > [option] << fqStartOption(option); >> rUnitList "end"
  ;

/* ------------------------------------------------ classes, objects, instances */

rClass
  : << qel::ParseNode* entry = nullptr;
       qel::ParseNode* parents = fqCreateNode(qel::NodeKind::ParentList);
       qel::ParseNode* fields = fqCreateNode(qel::NodeKind::FieldList);
       qel::ParseNode* methods = fqCreateNode(qel::NodeKind::MethodList); >>
    "class" name:QTOKEN_IDENTIFIER << entry = fqMakeClass($name); >>
    rClassParents[parents] rClassFeatures[fields, methods]
    "end" << qel::completeClass(entry, parents, fields, methods); >>
  ;
rClassParents[qel::ParseNode* parents] : << qel::OptionalPart optional; >> { "is" rParentList[parents] } ;
rClassFeatures[qel::ParseNode* fields, qel::ParseNode* methods]
  : << qel::OptionalPart optional; >> { "has" rFeatureList[fields, methods] }
  ;

rParentList[qel::ParseNode* parents] : ( rParent[parents] "\;" )* ;
rParent[qel::ParseNode* parents]
  : << qel::ParseNode* name = nullptr; >>
    rIdentifier > [name] << qel::appendParent(parents, name); >>
  | rParentOption[parents]
  ;
rParentOption[qel::ParseNode* parents]
  : << qel::OptionScope scope; qel::ParseNode* option = nullptr; >>
    rOption > [option] << fqStartOption(option); >> rParentList[parents] "end"
  ;

rFeatureList[qel::ParseNode* fields, qel::ParseNode* methods] : ( rFeature[fields, methods] "\;" )* ;
rFeature[qel::ParseNode* fields, qel::ParseNode* methods]
  : << qel::ParseNode* message = nullptr; qel::ParseNode* line = nullptr;
       qel::ParseNode* routine = nullptr; >>
    name:QTOKEN_IDENTIFIER << message = fqMakeMessage($name); line = fqMakeLine(zzline); >>
    ( rRoutine > [routine] << qel::appendFeature(methods, qel::NodeKind::MethodEntry, message, line, routine); >>
    | << qel::appendFeature(fields, qel::NodeKind::FieldEntry, message, line, nullptr); >>
    )
  | rOperator > [message] << line = fqMakeLine(zzline); >>
    rRoutine > [routine] << qel::appendFeature(methods, qel::NodeKind::MethodEntry, message, line, routine); >>
  | rFeatureOption[fields, methods]
  ;
rFeatureOption[qel::ParseNode* fields, qel::ParseNode* methods]
  : << qel::OptionScope scope; qel::ParseNode* option = nullptr; >>
    rOption > [option] << fqStartOption(option); >> rFeatureList[fields, methods] "end"
  ;

rProgram
  : << qel::ParseNode* entry = nullptr; qel::ParseNode* routine = nullptr; >>
    "program" name:QTOKEN_IDENTIFIER << entry = fqMakeProgram($name); >>
    rRoutine > [routine] << qel::completeEntity(entry, qel::NodeKind::ProgramEntry, routine); >>
  ;

rObject
  : << qel::ParseNode* entry = nullptr; qel::ParseNode* instance = nullptr; >>
    "object" name:QTOKEN_IDENTIFIER << entry = fqMakeObject($name); >>
    ( "is" | "\:" ) rInstance > [instance] << qel::completeEntity(entry, qel::NodeKind::ObjectEntry, instance); >>
  ;

rInstance > [qel::ParseNode* instance]
  : << qel::RecordParts parts; qel::ParseNode* value = nullptr; >>
    rIdentifier > [value] << $instance = qel::startRecord(parts, value); >>
    rRecord[&parts, &$instance]
  | rOperator > [value] << $instance = value; >>
  | "\[" << $instance = fqCreateNode(qel::NodeKind::Array); >> rItemList[$instance] "\]"
  | rConstant > [value] << $instance = value; >>
  ;

/* The optional record part of an instance: its features, its properties and "end". */
rRecord[qel::RecordParts* parts, qel::ParseNode** instance]
  : << qel::OptionalPart optional; >>
    { rRecordFeatures[parts] rRecordProperties[parts] "end" << *instance = qel::finishRecord(*parts); >> }
  ;
rRecordFeatures[qel::RecordParts* parts]
  : << qel::OptionalPart optional; >> { "has" rFeatureList[parts->fields, parts->methods] }
  ;
rRecordProperties[qel::RecordParts* parts]
  : << qel::OptionalPart optional; >> { "with" rPropertyList[parts->properties] }
  ;

rPropertyList[qel::ParseNode* properties] : ( rProperty[properties] "\;" )* ;
rProperty[qel::ParseNode* properties]
  : << qel::ParseNode* line = nullptr; qel::ParseNode* instance = nullptr; >>
    name:QTOKEN_IDENTIFIER << qel::referName($name); line = fqMakeLine(zzline); >>
    ( "is" | "\:" ) rInstance > [instance] << qel::appendProperty(properties, $name, line, instance); >>
  | rPropertyOption[properties]
  ;
rPropertyOption[qel::ParseNode* properties]
  : << qel::OptionScope scope; qel::ParseNode* option = nullptr; >>
    rOption > [option] << fqStartOption(option); >> rPropertyList[properties] "end"
  ;

rItemList[qel::ParseNode* array] : << qel::OptionalPart optional; >> { rItem[array] ( "\," rItem[array] )* } ;
rItem[qel::ParseNode* array]
  : << qel::ParseNode* instance = nullptr; >>
    rInstance > [instance] << fqAppendNode(array, instance); >>
  | rItemOption[array]
  ;
rItemOption[qel::ParseNode* array]
  : << qel::OptionScope scope; qel::ParseNode* option = nullptr; >>
    rOption > [option] << fqStartOption(option); >> rItem[array] "\;" "end"
  ;

/* --------------------------------------------------------------- routines */

rRoutine > [qel::ParseNode* routine]
  : << qel::RoutineParts parts; parts.line = fqMakeLine(zzline); >>
    rArgumentBlock > [parts.arguments]
    rAssertionBlock > [parts.assertions]
    ( rLocalBlock > [parts.locals] rDo > [parts.body] rUndo > [parts.undo]
      "end" << $routine = qel::finishRoutine(parts); >>
    | "external" native:QTOKEN_STRING << $routine = qel::finishExternal(parts, $native); >>
    )
  ;

rArgumentBlock > [qel::ParseNode* arguments]
  : << qel::ArgumentState state; >>
    "\(" << $arguments = fqCreateNode(qel::NodeKind::ArgumentList); state.list = $arguments; >>
    rArgumentList[&state] "\)"
  ;
rArgumentList[qel::ArgumentState* state]
  : << qel::OptionalPart optional; >> { rArgument[state] ( "\," << state->slot += 1; >> rArgument[state] )* }
  ;
rArgument[qel::ArgumentState* state]
  : name:QTOKEN_IDENTIFIER << qel::bindArgument(state, $name); >>
  | "\.\.\." << qel::openArguments(state); >>
  ;

rAssertionBlock > [qel::ParseNode* block]
  : << $block = fqCreateNode(qel::NodeKind::InstructionBlock); >>
    rAssertionList[$block]
  ;
rAssertionList[qel::ParseNode* block] : ( rAssertion[block] "\;" )* ;
rAssertion[qel::ParseNode* block]
  : << qel::ParseNode* condition = nullptr; >>
    rExpression > [condition] << qel::appendCheck(block, condition); >>
  | rAssertionOption[block]
  ;
rAssertionOption[qel::ParseNode* block]
  : << qel::OptionScope scope; qel::ParseNode* option = nullptr; >>
    rOption > [option] << fqStartOption(option); >> rAssertionList[block] "end"
  ;

rLocalBlock > [qel::ParseNode* locals]
  : << qel::OptionalPart optional; int32_t counter = 0; $locals = fqCreateNode(qel::NodeKind::LocalList); >>
    { "use" rLocalList[$locals, &counter] }
  ;
rLocalList[qel::ParseNode* locals, int32_t* counter] : ( rLocal[locals, counter] "\;" )* ;
rLocal[qel::ParseNode* locals, int32_t* counter]
  : name:QTOKEN_IDENTIFIER << qel::bindLocal(locals, counter, $name); >>
  | rLocalOption[locals, counter]
  ;
rLocalOption[qel::ParseNode* locals, int32_t* counter]
  : << qel::OptionScope scope; qel::ParseNode* option = nullptr; >>
    rOption > [option] << fqStartOption(option); >> rLocalList[locals, counter] "end"
  ;

rDo > [qel::ParseNode* block]
  : << qel::OptionalPart optional; $block = fqCreateNode(qel::NodeKind::InstructionBlock); >>
    { "do" rInstructionList[$block] }
  ;
rUndo > [qel::ParseNode* block]
  : << qel::OptionalPart optional; $block = fqCreateNode(qel::NodeKind::InstructionBlock); >>
    { "undo" rInstructionList[$block] }
  ;

/* ----------------------------------------------------------- instructions */

rInstructionBlock > [qel::ParseNode* block]
  : << $block = fqCreateNode(qel::NodeKind::InstructionBlock); >>
    rInstructionList[$block]
  ;
rInstructionList[qel::ParseNode* list] : ( rInstruction[list] "\;" )* ;
rInstruction[qel::ParseNode* list]
  : rAssignment[list]
  | rCheck[list]
  | rCondition[list]
  | rRedo[list]
  | rRepetition[list]
  | rShare[list]
  | rInstructionOption[list]
  ;
rInstructionOption[qel::ParseNode* list]
  : << qel::OptionScope scope; qel::ParseNode* option = nullptr; >>
    rOption > [option] << fqStartOption(option); >> rInstructionList[list] "end"
  ;

rAssignment[qel::ParseNode* list]
  : << qel::ParseNode* target = nullptr; qel::ParseNode* value = nullptr; >>
    rExpression > [target]
    ( "\:\=" rExpression > [value] << qel::appendAssignment(list, target, value); >>
    | << qel::appendEvaluation(list, target); >>
    )
  ;

rCheck[qel::ParseNode* list]
  : << qel::ParseNode* condition = nullptr; >>
    "check" rExpression > [condition] << qel::appendCheck(list, condition); >>
  ;

rCondition[qel::ParseNode* list]
  : << qel::ParseNode* node = fqCreateNode(qel::NodeKind::Condition);
       qel::ParseNode* condition = nullptr; qel::ParseNode* line = nullptr;
       qel::ParseNode* block = nullptr; >>
    "if" rExpression > [condition] "then" << line = fqMakeLine(zzline); >>
    rInstructionBlock > [block] << qel::appendBranch(node, line, condition, block); >>
    ( QELSE_IF rExpression > [condition] "then" << line = fqMakeLine(zzline); >>
      rInstructionBlock > [block] << qel::appendBranch(node, line, condition, block); >>
    )*
    rElse[node]
    "end" << fqAppendNode(list, node); >>
  ;
rElse[qel::ParseNode* condition]
  : << qel::OptionalPart optional; qel::ParseNode* line = nullptr; qel::ParseNode* block = nullptr; >>
    { QELSE << line = fqMakeLine(zzline); >>
      rInstructionBlock > [block]
      << qel::appendBranch(condition, line, fqCreateNode(qel::NodeKind::TrueConstant), block); >>
    }
  ;

rRedo[qel::ParseNode* list]
  : "redo" << qel::appendRedo(list); >>
  ;

rRepetition[qel::ParseNode* list]
  : << qel::ParseNode* node = fqCreateNode(qel::NodeKind::InstructionBlock);
       qel::ParseNode* block = nullptr; qel::ParseNode* step = nullptr;
       qel::ParseNode* condition = nullptr; qel::NodeKind kind = qel::NodeKind::LoopWhile; >>
    "from" rInstructionBlock > [block] << fqAppendNode(node, block); >>
    ( "loop" rInstructionBlock > [block] rStep > [step]
      ( "while" << kind = qel::NodeKind::LoopWhile; >> | "until" << kind = qel::NodeKind::LoopUntil; >> )
      rExpression > [condition]
      << qel::finishTestAfter(node, kind, block, step, condition); >>
    | ( "while" << kind = qel::NodeKind::WhileLoop; >> | "until" << kind = qel::NodeKind::UntilLoop; >> )
      rExpression > [condition] << qel::startTestBefore(node, kind, condition); >>
      "loop" rInstructionBlock > [block] rStep > [step] "end"
      << fqAppendNode(node, block); fqAppendNode(node, step); >>
    )
    << fqAppendNode(list, node); >>
  ;

rStep > [qel::ParseNode* block]
  : << qel::OptionalPart optional; $block = fqCreateNode(qel::NodeKind::InstructionBlock); >>
    { "step" rInstructionList[$block] }
  ;

rShare[qel::ParseNode* list]
  : << qel::ParseNode* name = nullptr; >>
    "share" rIdentifier > [name] << qel::appendShare(list, name); >>
  ;

/* ------------------------------------------------------------ expressions */

rExpression > [qel::ParseNode* value]
  : << qel::ParseNode* operand = nullptr; qel::ParseNode* message = nullptr; >>
    QARGUMENT_AT rExpression1 > [operand] << $value = qel::makeArgument(operand); >>
  | rExpression1 > [operand] << $value = operand; >>
    ( rOperator1 > [message] rExpression1 > [operand] << $value = qel::makeBinarySend($value, message, operand); >> )*
  ;

rExpression1 > [qel::ParseNode* value]
  : << qel::ParseNode* operand = nullptr; qel::ParseNode* message = nullptr; >>
    rExpression2 > [operand] << $value = operand; >>
    ( rOperator2 > [message] rExpression2 > [operand] << $value = qel::makeBinarySend($value, message, operand); >> )*
  ;

rExpression2 > [qel::ParseNode* value]
  : << qel::ParseNode* operand = nullptr; qel::ParseNode* message = nullptr; >>
    rExpression3 > [operand] << $value = operand; >>
    ( rOperator3 > [message] rExpression3 > [operand] << $value = qel::makeBinarySend($value, message, operand); >> )*
  ;

rExpression3 > [qel::ParseNode* value]
  : << qel::ParseNode* operand = nullptr; qel::ParseNode* message = nullptr; >>
    rExpression4 > [operand] << $value = operand; >>
    ( rOperator4 > [message] rExpression4 > [operand] << $value = qel::makeBinarySend($value, message, operand); >> )*
  ;

rExpression4 > [qel::ParseNode* value]
  : << qel::ParseNode* operand = nullptr; qel::ParseNode* message = nullptr; >>
    rOperator5 > [message] rExpression4 > [operand] << $value = qel::makeUnarySend(message, operand); >>
  | rExpression5 > [operand] << $value = operand; >>
  ;

rExpression5 > [qel::ParseNode* value]
  : << qel::ParseNode* operand = nullptr; qel::NodeKind kind = qel::NodeKind::ConformTest; >>
    rExpression6 > [operand] << $value = operand; >>
    ( ( "is\?" << kind = qel::NodeKind::ConformTest; >> | "has\?" << kind = qel::NodeKind::SupplyTest; >> )
      rExpression6 > [operand] << $value = qel::makePair(kind, $value, operand); >>
    )*
  ;

rExpression6 > [qel::ParseNode* value]
  : << qel::ParseNode* member = nullptr; qel::ParseNode* message = nullptr;
       qel::ParseNode* parameters = nullptr; bool called = false; >>
    rExpression7 > [member] << $value = member; >>
    { rParameterBlock > [parameters] << $value = qel::makePair(qel::NodeKind::ProgramRun, $value, parameters); >>
    | ( "\." rExpression7 > [member] << called = false; >>
        { "\:" rExpression7 > [message] rParameterBlock > [parameters]
          << $value = qel::makeInheritedCall($value, member, message, parameters); called = true; >>
        | rParameterBlock > [parameters]
          << $value = qel::makeSend($value, member, parameters); called = true; >>
        }
        << if (!called) $value = qel::makePair(qel::NodeKind::FieldRead, $value, member); >>
      )+
    }
  ;

rExpression7 > [qel::ParseNode* value]
  : << qel::ParseNode* operand = nullptr; >>
    "new" rExpression8 > [operand] << $value = qel::makeUnary(qel::NodeKind::Create, operand); >>
  | "\[" << operand = fqCreateNode(qel::NodeKind::ParameterList); >>
    rParameterList[operand] "\]" << $value = qel::makeUnary(qel::NodeKind::ArrayLiteral, operand); >>
  | rExpression8 > [operand] << $value = operand; >>
  ;

rExpression8 > [qel::ParseNode* value]
  : << qel::ParseNode* operand = nullptr; >>
    "\(" rExpression > [operand] "\)" << $value = operand; >>
  | "program" << $value = fqCreateNode(qel::NodeKind::Program); >>
  | "result" << $value = qel::makeSlotRead(0); >>
  | "self" << $value = fqCreateNode(qel::NodeKind::Self); >>
  | QCOUNT << $value = fqCreateNode(qel::NodeKind::Count); >>
  | rIdentifier > [operand] << $value = qel::resolveName(operand); >>
  | rOperator > [operand] << $value = operand; >>
  | rConstant > [operand] << $value = operand; >>
  ;

rParameterBlock > [qel::ParseNode* list]
  : "\(" << $list = fqCreateNode(qel::NodeKind::ParameterList); >> rParameterList[$list] "\)"
  ;
rParameterList[qel::ParseNode* list] : << qel::OptionalPart optional; >> { rParameter[list] ( "\," rParameter[list] )* } ;
rParameter[qel::ParseNode* list]
  : << qel::ParseNode* value = nullptr; >>
    rExpression > [value] << fqAppendNode(list, value); >>
  | "\.\.\." << qel::forwardArguments(list); >>
  ;

rIdentifier > [qel::ParseNode* name]
  : << qel::ParseNode* qualified = nullptr; >>
    first:QTOKEN_IDENTIFIER rQualifier[$first] > [qualified] << $name = qualified; >>
  ;
/* The optional module part of a name: "!" and the name inside that module. */
rQualifier[qel::ParseNode* module] > [qel::ParseNode* name]
  : << qel::OptionalPart optional; $name = module; >>
    { "\!" second:QTOKEN_IDENTIFIER << $name = qel::qualifyName(module, $second); >> }
  ;

rOperator > [qel::ParseNode* message]
  : << qel::ParseNode* value = nullptr; >>
    "binary"
    ( rOperator1 > [value] | rOperator2 > [value] | rOperator3 > [value] | rOperator4 > [value] )
    << $message = value; >>
  | "unary" rOperator5 > [value] << $message = value; >>
  ;

rOperator1 > [qel::ParseNode* message]
  : "and" << $message = qel::makeOperator(1); >>
  | "\&" << $message = qel::makeOperator(3); >>
  | "or" << $message = qel::makeOperator(15); >>
  | "\|" << $message = qel::makeOperator(4); >>
  | "xor" << $message = qel::makeOperator(17); >>
  | "\^" << $message = qel::makeOperator(5); >>
  | "\@" << $message = qel::makeOperator(2); >>
  ;
rOperator2 > [qel::ParseNode* message]
  : "\=" << $message = qel::makeOperator(7); >>
  | "\<" << $message = qel::makeOperator(8); >>
  | "\>" << $message = qel::makeOperator(11); >>
  | "\<\=" << $message = qel::makeOperator(9); >>
  | "\>\=" << $message = qel::makeOperator(12); >>
  | "\<\>" << $message = qel::makeOperator(14); >>
  ;
rOperator3 > [qel::ParseNode* message]
  : "\+" << $message = qel::makeOperator(0); >>
  | "\-" << $message = qel::makeOperator(16); >>
  ;
rOperator4 > [qel::ParseNode* message]
  : "\*" << $message = qel::makeOperator(13); >>
  | "/" << $message = qel::makeOperator(6); >>
  | "\%" << $message = qel::makeOperator(10); >>
  ;
rOperator5 > [qel::ParseNode* message]
  : "\+" << $message = qel::makeOperator(22); >>
  | "\-" << $message = qel::makeOperator(20); >>
  | "not" << $message = qel::makeOperator(21); >>
  | "\~" << $message = qel::makeOperator(18); >>
  | QHASH << $message = qel::makeOperator(19); >>
  ;

rConstant > [qel::ParseNode* value]
  : << qel::ParseNode* vector = nullptr; >>
    "void" << $value = fqCreateNode(qel::NodeKind::NoneConstant); >>
  | "false" << $value = fqCreateNode(qel::NodeKind::FalseConstant); >>
  | "true" << $value = fqCreateNode(qel::NodeKind::TrueConstant); >>
  | character:QTOKEN_CHARACTER << $value = $character; >>
  | decimal:QTOKEN_DECIMAL << $value = $decimal; >>
  | hexadecimal:QTOKEN_HEXADECIMAL << $value = $hexadecimal; >>
  | rational:QTOKEN_RATIONAL << $value = $rational; >>
  | real:QTOKEN_REAL << $value = $real; >>
  | string:QTOKEN_STRING << $value = $string; >>
  | rVector > [vector] << $value = vector; >>
  ;

rVector > [qel::ParseNode* vector]
  : "\{"
    ( rCharacters > [$vector]
    | rIntegers > [$vector]
    | rRationals > [$vector]
    | rReals > [$vector]
    | << $vector = fqCreateNode(qel::NodeKind::EmptyVector); >>
    )
    "\}"
  ;
rCharacters > [qel::ParseNode* vector]
  : << $vector = fqCreateNode(qel::NodeKind::Characters); >>
    first:QTOKEN_CHARACTER << fqAppendNode($vector, $first); >>
    ( "\," next:QTOKEN_CHARACTER << fqAppendNode($vector, $next); >> )*
  ;
rIntegers > [qel::ParseNode* vector]
  : << $vector = fqCreateNode(qel::NodeKind::Integers); >>
    ( d1:QTOKEN_DECIMAL << fqAppendNode($vector, $d1); >>
    | h1:QTOKEN_HEXADECIMAL << fqAppendNode($vector, $h1); >> )
    ( "\,"
      ( d2:QTOKEN_DECIMAL << fqAppendNode($vector, $d2); >>
      | h2:QTOKEN_HEXADECIMAL << fqAppendNode($vector, $h2); >> )
    )*
  ;
rRationals > [qel::ParseNode* vector]
  : << $vector = fqCreateNode(qel::NodeKind::Rationals); >>
    first:QTOKEN_RATIONAL << fqAppendNode($vector, $first); >>
    ( "\," next:QTOKEN_RATIONAL << fqAppendNode($vector, $next); >> )*
  ;
rReals > [qel::ParseNode* vector]
  : << $vector = fqCreateNode(qel::NodeKind::Reals); >>
    first:QTOKEN_REAL << fqAppendNode($vector, $first); >>
    ( "\," next:QTOKEN_REAL << fqAppendNode($vector, $next); >> )*
  ;

/* ------------------------------------------------------------ options, names */

rOption > [qel::ParseNode* option]
  : << qel::ParseNode* name = nullptr; >>
    "debug" << $option = nullptr; >>
  | "release" rName > [name] "\:" << $option = name; >>
  ;

rName > [qel::ParseNode* name]
  : identifier:QTOKEN_IDENTIFIER << $name = $identifier; >>
  | string:QTOKEN_STRING << $name = $string; >>
  ;
