#pragma once

// The display methods of the trace: stateless objects, one static instance
// each, that decide frame by frame whether a frame's line is printed and
// which head lines open a trace.
//
//   TDM_normal            only frames whose key is monitored
//   TDM_plus_channel_0    and every frame of the first channel whose key is not named
//   TDM_plus_channel_1    and every frame of the second channel whose key is not named
//   TDM_plus_channel_all  and every frame whose key is not named
//
// A named key that is not monitored is never printed.

namespace NS_Pandrel {
class TBscanRawpack;
}

namespace NS_Brastel {

class TDataFlowViewdisplay;

namespace N_DataFlow {

class TDispMethod
{
public:
    // Appends the method's head lines to the view's display.
    virtual void printHead(TDataFlowViewdisplay* view) const = 0;
    // `found`: the frame's key is in the table; `valid`: its monitor flag
    // (false when not found).
    virtual bool isDisplay(bool found, bool valid, NS_Pandrel::TBscanRawpack const& frame,
                           TDataFlowViewdisplay const* view) const = 0;
    virtual ~TDispMethod();

    // The method of a stored display type; any value but 1 to 3 is TDM_normal.
    static TDispMethod const* ofDispType(int dispType);
};

class TDM_normal : public TDispMethod
{
public:
    static TDM_normal const* getInst();

    void printHead(TDataFlowViewdisplay* view) const override;
    bool isDisplay(bool found, bool valid, NS_Pandrel::TBscanRawpack const& frame,
                   TDataFlowViewdisplay const* view) const override;
};

class TDM_plus_channel : public TDispMethod
{
public:
    void printHead(TDataFlowViewdisplay* view) const override;
    bool isDisplay(bool found, bool valid, NS_Pandrel::TBscanRawpack const& frame,
                   TDataFlowViewdisplay const* view) const override;
    // Whether a frame of this 0-based channel whose key is not named is printed.
    virtual bool isChannelDisplay(int channel) const = 0;
};

class TDM_plus_channel_0 : public TDM_plus_channel
{
public:
    static TDM_plus_channel_0 const* getInst();
    bool isChannelDisplay(int channel) const override { return channel == 0; }
};

class TDM_plus_channel_1 : public TDM_plus_channel
{
public:
    static TDM_plus_channel_1 const* getInst();
    bool isChannelDisplay(int channel) const override { return channel == 1; }
};

class TDM_plus_channel_all : public TDM_plus_channel
{
public:
    static TDM_plus_channel_all const* getInst();
    bool isChannelDisplay(int) const override { return true; }
};

} // namespace N_DataFlow
} // namespace NS_Brastel
