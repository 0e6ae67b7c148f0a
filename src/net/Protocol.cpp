/*
 * Frames messages between the connection and the scripts. Sending wraps a body in optional XTEA
 * encryption, an optional checksum and a size field; receiving undoes these layers in the opposite
 * order. A receive runs in two steps, first the 2-byte size and then as many bytes as it
 * announces, both collected in the one m_inputMessage, so only one receive can be pending. A
 * message that fails a check is logged and reported through onError instead of being delivered.
 */
#include "net/Protocol.h"

#include "foundation/Logger.h"
#include "foundation/stdext/exception.h"
#include "net/Connection.h"
#include "script/LuaInterface.h"

#include <boost/system/error_code.hpp>

#include <openssl/rand.h>

Protocol::Protocol() : m_inputMessage(new InputMessage)
{
    // never a known key, even before the session sets one
    generateXteaKey();
}

void Protocol::send(const OutputMessagePtr& outputMessage)
{
    // The order is fixed: the checksum covers the encrypted bytes, and the outer size counts the
    // checksum. With both options on, the header fields take 2 + 4 + 2 bytes, exactly
    // MaxHeaderSize.
    if (m_xteaEncryptionEnabled) xteaEncrypt(outputMessage);
    if (m_checksumEnabled) outputMessage->writeChecksum();
    outputMessage->writeMessageSize();

    if (getConnection()) getConnection()->write(outputMessage->getHeaderBuffer(), outputMessage->getMessageSize());

    // Empties the message for its next use, also when there was no connection to write to.
    outputMessage->reset();
}

void Protocol::recv()
{
    // the message of the pending receive is still being filled
    if (getConnection() && getConnection()->isReading()) {
        g_logger.logWithTraceback(Fw::LogError, "a receive is already pending", __PRETTY_FUNCTION__);
        return;
    }

    m_inputMessage->reset();

    // Room for the fields in front of the body, so that the body lands at offset MaxHeaderSize
    // whichever options are on.
    uint32 headerSize = 2;
    if (m_checksumEnabled) headerSize += 4;
    if (m_xteaEncryptionEnabled) headerSize += 2;
    m_inputMessage->setHeaderSize(headerSize);

    if (!getConnection()) return;
    // The handler holds this reference, so the protocol stays alive while the read is pending.
    const ProtocolPtr self(this);
    getConnection()->read(2, [self](uint8* buffer, uint16 size) { self->internalRecvHeader(buffer, size); });
}

void Protocol::internalRecvHeader(uint8* buffer, uint16 size)
{
    try {
        m_inputMessage->fillBuffer(buffer, size);
        // Reading the size moves the read position behind it, which is where the next fillBuffer
        // puts the rest of the message.
        const uint16 remainingSize = m_inputMessage->getU16();
        // refused before its bytes are waited for
        m_inputMessage->checkFill(remainingSize);

        if (!getConnection()) return;
        const ProtocolPtr self(this);
        getConnection()->read(remainingSize,
                              [self](uint8* buffer, uint16 size) { self->internalRecvData(buffer, size); });
    } catch (const stdext::exception& e) {
        g_logger.logWithTraceback(Fw::LogError, e.what(), __PRETTY_FUNCTION__);
        failConnection();
    }
}

void Protocol::internalRecvData(uint8* buffer, uint16 size)
{
    if (!isConnected()) {
        g_logger.logWithTraceback(Fw::LogError, "received data while disconnected", __PRETTY_FUNCTION__);
        return;
    }

    try {
        m_inputMessage->fillBuffer(buffer, size);

        if (m_checksumEnabled && !m_inputMessage->readChecksum()) {
            g_logger.logWithTraceback(Fw::LogError, "got a network message with invalid checksum", __PRETTY_FUNCTION__);
            // no further receive is pending: a connection left open would stall without a word
            failConnection();
            return;
        }

        if (m_xteaEncryptionEnabled && !xteaDecrypt(m_inputMessage)) {
            g_logger.logWithTraceback(Fw::LogError, "failed to decrypt message", __PRETTY_FUNCTION__);
            failConnection();
            return;
        }
    } catch (const stdext::exception& e) {
        g_logger.logWithTraceback(Fw::LogError, e.what(), __PRETTY_FUNCTION__);
        failConnection();
        return;
    }

    // Outside the try block, so an exception thrown while the message is handled is not taken for
    // a malformed message.
    onRecv(m_inputMessage);
}

// Every failure is reported with the same bad_message code; what went wrong is told only by the
// log entry written before the call.
void Protocol::failConnection()
{
    onError(boost::system::errc::make_error_code(boost::system::errc::bad_message));
}

void Protocol::setXteaKey(uint32 a, uint32 b, uint32 c, uint32 d)
{
    m_xteaKey = {a, b, c, d};
}

// The words come out signed, so those above 2147483647 turn negative: 4294967295 is returned as
// -1.
std::vector<int> Protocol::getXteaKey() const
{
    std::vector<int> key;
    for (const uint32 word : m_xteaKey)
        key.push_back(static_cast<int32>(word));
    return key;
}

void Protocol::generateXteaKey()
{
    // The key protects the session: it must not be guessable.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(m_xteaKey.data()), sizeof(m_xteaKey)) != 1)
        throw stdext::exception("unable to generate a random key");
}

void Protocol::xteaEncrypt(const OutputMessagePtr& outputMessage)
{
    // The inner size is written before the padding, so it counts the body alone and tells the
    // receiver where the padding starts. A body of 11 bytes becomes 13 with this field and gets 3
    // bytes of padding to reach 16.
    outputMessage->writeMessageSize();
    const uint32 size = outputMessage->getMessageSize();
    if (size % 8 != 0) outputMessage->addPaddingBytes(static_cast<int>(8 - size % 8));
    xtea::encipher(outputMessage->getHeaderBuffer(), outputMessage->getMessageSize(), m_xteaKey);
}

bool Protocol::xteaDecrypt(const InputMessagePtr& inputMessage)
{
    const uint32 encryptedSize = inputMessage->getUnreadSize();
    if (encryptedSize % 8 != 0) {
        g_logger.logWithTraceback(Fw::LogError, "invalid encrypted network message", __PRETTY_FUNCTION__);
        return false;
    }

    xtea::decipher(inputMessage->getReadBuffer(), encryptedSize, m_xteaKey);

    // The 2 bytes of the size field are added because encryptedSize includes them. With 16
    // encrypted bytes and an inner size of 11, decryptedSize is 13 and 3 bytes are cut off below.
    // A message too short for the field makes getU16 throw, which internalRecvData catches.
    const uint32 decryptedSize = inputMessage->getU16() + 2u;
    if (decryptedSize > encryptedSize) {
        g_logger.logWithTraceback(Fw::LogError, "invalid decrypted network message", __PRETTY_FUNCTION__);
        return false;
    }
    // the padding is cut off
    inputMessage->setMessageSize(inputMessage->getMessageSize() - (encryptedSize - decryptedSize));
    return true;
}

// The read position stands at the first body byte here, behind the header fields already consumed.
void Protocol::onRecv(const InputMessagePtr& inputMessage)
{
    callLuaField("onRecv", inputMessage);
}
