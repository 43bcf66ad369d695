<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>QuoteWords</name>
    <message numerus="yes">
        <source>%n second(s) ago</source>
        <translation>
            <numerusform>%n second ago</numerusform>
            <numerusform>%n seconds ago</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>twticker::QuoteLine</name>
    <message numerus="yes">
        <source>the quote service seems to block the relay; asking again in %n minute(s)</source>
        <translation>
            <numerusform>the quote service seems to block the relay; asking again in %n minute</numerusform>
            <numerusform>the quote service seems to block the relay; asking again in %n minutes</numerusform>
        </translation>
    </message>
</context>
</TS>
